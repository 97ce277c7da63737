#include "platform/linux/x11/WindowSystem.h"

#include <cmath>
#include <cstdlib>

#include "platform/linux/Toolkit.h"
#include "platform/linux/x11/SaverWindow.h"
#include "platform/linux/x11/WindowProperties.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace linuxos {

namespace {
// The form font's text height at 96 pixels per inch, the design resolution.
constexpr int kDesignTextHeight = 13;
constexpr double kDesignDpi = 96.0;
}  // namespace

WindowSystem::WindowSystem(Session& session, WindowProcs& procs)
    : session_(session), procs_(procs) {}

WindowSystem::~WindowSystem() {
  if (application_) XDestroyWindow(session_.X(), application_);
}

std::unique_ptr<forms::FormPeer> WindowSystem::CreatePeer(forms::TForm& form) {
  if (form.BorderStyle() == forms::TFormBorderStyle::bsNone)
    return std::make_unique<SaverWindow>(session_, procs_, form);
  return session_.Gtk().CreateDialog(form, procs_);
}

platform::WindowHandle WindowSystem::ApplicationWindow() {
  if (!application_) {
    // Never shown: it exists so that the application's title names a window, as the
    // taskbar window does elsewhere.
    XSetWindowAttributes attributes{};
    application_ = XCreateWindow(session_.X(), session_.Root(), 0, 0, 1, 1, 0, 0, InputOnly,
                                 CopyFromParent, 0, &attributes);
    SetWindowName(session_.X(), application_, title_);
  }
  return static_cast<platform::WindowHandle>(application_);
}

void WindowSystem::SetApplicationTitle(const std::string& title) {
  title_ = title;
  if (application_) SetWindowName(session_.X(), application_, title);
}

void WindowSystem::MessageBox(const std::string& text, const std::string& caption) {
  session_.Gtk().MessageBox(text, caption);
}

// The screen the program's forms know: the primary monitor, or the window a host lent us.
ScreenArea WindowSystem::Screen() {
  return session_.Host() ? session_.HostArea() : session_.Monitors().front();
}

int WindowSystem::ScreenWidth() { return Screen().width; }

int WindowSystem::ScreenHeight() { return Screen().height; }

int WindowSystem::FormFontTextHeight() {
  // The desktop's font resolution (Xft.dpi), as the toolkit reads it.
  double dpi = kDesignDpi;
  if (const char* resources = XResourceManagerString(session_.X())) {
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
      const double read = std::strtod(value.addr, nullptr);
      if (read > 0) dpi = read;
    }
    if (database) XrmDestroyDatabase(database);
  }
  return static_cast<int>(std::lround(kDesignTextHeight * dpi / kDesignDpi));
}

}  // namespace linuxos
