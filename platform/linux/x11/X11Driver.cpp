#include "platform/linux/x11/X11Driver.h"

#include <cstdio>
#include <cstdlib>

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>

namespace linuxos {

X11Driver::X11Driver(const DriverStart& start)
    : monitors_(session_),
      windows_(session_, procs_),
      passwords_(session_, start.registry, start.choice),
      desktop_(session_, windows_, passwords_) {
  procs_.isForeignWindow = [this](platform::WindowHandle w) { return desktop_.WindowExists(w); };
  session_.passwordOn = [this] { return passwords_.Locked(); };
  if (start.host) session_.SetHost(*start.host ? *start.host : session_.Root());
  // Before anything is on screen: a mode whose dialogs cannot come up does not start.
  std::string reason;
  if (start.dialogs && !session_.LoadGtk(reason)) {
    std::fprintf(stderr, "tobble-screensaver: cannot load the dialogs' module: %s\n",
                 reason.c_str());
    std::exit(EXIT_FAILURE);
  }
}

std::string X11Driver::DisplayName() { return XDisplayString(session_.X()); }

bool X11Driver::ShowReport(const std::string& message) {
  if (!session_.GtkStarted() || session_.Host()) return false;
  windows_.MessageBox(message, windows_.Title());
  return true;
}

}  // namespace linuxos
