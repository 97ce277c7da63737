/*
 * Checks that the requested mode can run here, then builds the connection and the services that
 * share it.
 */
#include "platform/linux/wayland/WaylandDriver.h"

#include <cstdio>
#include <cstdlib>

namespace linuxos {

namespace {
// Before connecting: a mode the driver does not serve ends the program with a message.
bool Served(const DriverStart& start) {
  if (start.dialogs || start.host) {
    std::fprintf(stderr,
                 "tobble-screensaver: the Wayland driver runs only the full-screen saver (/s); "
                 "%s needs X11 (TOBBLE_DRIVER=x11)\n",
                 start.host ? "a screen-saver host's window" : "this mode");
    std::exit(EXIT_FAILURE);
  }
  return true;
}
}  // namespace

// Members are built in the order the class declares them, not the order written here: served_
// comes first, so an unserved mode exits before connection_ is made, and passwords_ precedes
// desktop_, which keeps a reference to it.
WaylandDriver::WaylandDriver(const DriverStart& start)
    : served_(Served(start)),
      lock_(connection_),
      prompt_(connection_),
      windows_(connection_, procs_, prompt_),
      covers_(connection_),
      passwords_(start.registry, start.choice, lock_, prompt_),
      desktop_(connection_, passwords_) {}

std::string WaylandDriver::DisplayName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Unset and empty both give "wayland:wayland-0".
  return std::string("wayland:") + (name && *name ? name : "wayland-0");
}

}  // namespace linuxos
