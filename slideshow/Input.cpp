// Creation, showing, and the end of the saver on input: any character key, or the pointer
// more than 5 pixels from where it was first seen.
#include "forms/Application.h"
#include "funlib/Register.h"
#include "platform/Platform.h"
#include "slideshow/MainForm.h"
#include "slideshow/Random.h"

namespace slideshow {

namespace {
void RegisterStart() {
  funlib::RegisterSoftware("Tobble screen saver", "1.2.1", "Screen saver", false, false, false,
                           false);
}
}  // namespace

void Tfmmain::FormCreate(forms::TComponent*) {
  Randomize();
  // The register is a file every user of the machine writes, and another can hold it for as long
  // as they like: the start is recorded once the form's first frame is on screen, so that file
  // never keeps a screen from being covered. A start that ends before its message loop (the
  // password change) records itself at once.
  if (forms::Application->Terminated())
    RegisterStart();
  else
    platform::Services().Windows().PostTask(&RegisterStart);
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
