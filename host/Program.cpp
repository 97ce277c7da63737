#include "host/Program.h"

#include "about/AboutBox.h"
#include "forms/Application.h"
#include "funlib/Instance.h"
#include "slideshow/MainForm.h"

namespace host {

inline constexpr const char* kGuardName = "@Ov Tobble screen saver#";
inline constexpr const char* kApplicationTitle = "Tobble Screen Saver";

int RunProgram(forms::TApplication& application) {
  if (!funlib::IsFirstInstance(kGuardName)) return 0;
  application.Initialize();
  application.SetTitle(kApplicationTitle);
  application.CreateForm(slideshow::fmmain);
  application.CreateForm(about::AboutBox);
  application.Run();
  return 0;
}

}  // namespace host
