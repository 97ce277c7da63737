// Creation, showing, and the end of the saver on input: any character key, or the pointer
// more than 5 pixels from where it was first seen.
#include "forms/Application.h"
#include "funlib/Register.h"
#include "slideshow/MainForm.h"
#include "slideshow/Random.h"

namespace slideshow {

void Tfmmain::FormCreate(forms::TComponent*) {
  Randomize();
  funlib::RegisterSoftware("Tobble screen saver", "1.2.1", "Screen saver", false, false, false,
                           false);
}

void Tfmmain::FormShow(forms::TComponent*) {
  MouseOriginX = -1;
  MouseOriginY = -1;
  ScriptIndex = 0;
  ShowStoredSpeed();
}

void Tfmmain::FormKeyPress(forms::TComponent*, char&) {
  AbortRequested = true;
  Close();
}

void Tfmmain::FormMouseMove(forms::TComponent*, int x, int y) {
  if (MouseOriginX == -1) {
    MouseOriginX = x;
    MouseOriginY = y;
    return;
  }
  if (panSetup->Visible()) return;
  if (x > MouseOriginX + 5 || x < MouseOriginX - 5 || y > MouseOriginY + 5 ||
      y < MouseOriginY - 5) {
    AbortRequested = true;
    Close();
  }
}

void Tfmmain::FormCloseQuery(forms::TComponent*, bool& canClose) {
  if (!ScreenSaver1->CanCloseSaver()) canClose = false;
}

void Tfmmain::FormClose(forms::TComponent*, forms::TCloseAction&) {
  AbortRequested = true;
  // A registry that cannot be written must not keep the saver on screen: the failure is
  // reported and the close goes on.
  try {
    SaveSpeed();
  } catch (const platform::RegistryError& e) {
    forms::Application->ShowException(e.what());
  }
}

}  // namespace slideshow
