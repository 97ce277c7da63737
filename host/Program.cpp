#include "host/Program.h"

#include "about/AboutBox.h"
#include "forms/Application.h"
#include "funlib/Instance.h"
#include "host/CommandLine.h"
#include "slideshow/MainForm.h"

namespace host {

inline constexpr const char* kGuardName = "@Ov Tobble screen saver#";
// Held by full-screen copies alone.
inline constexpr const char* kFullScreenGuardName = "@Ov Tobble screen saver lock#";
inline constexpr const char* kApplicationTitle = "Tobble Screen Saver";

namespace {
// A full-screen copy is the lock, so only another full-screen copy may keep it from starting:
// an open settings dialog, password dialog or preview must never leave the screen unlocked. It
// holds the shared guard all the same, so those modes, started while it runs, still end at once.
bool MayRun() {
  if (ModeLetter() != "S") return funlib::IsFirstInstance(kGuardName);
  if (!funlib::IsFirstInstance(kFullScreenGuardName)) return false;
  funlib::HoldInstanceGuard(kGuardName);
  return true;
}
}  // namespace

int RunProgram(forms::TApplication& application) {
  if (!MayRun()) return 0;
  application.Initialize();
  application.SetTitle(kApplicationTitle);
  application.CreateForm(slideshow::fmmain);
  application.CreateForm(about::AboutBox);
  application.Run();
  return 0;
}

}  // namespace host
