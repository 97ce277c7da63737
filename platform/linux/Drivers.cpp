// The drivers of this build, and the program's platform built on the one the session asks for.

#include <cstdlib>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/x11/X11Driver.h"
#if TOBBLE_WAYLAND
#include "platform/linux/wayland/WaylandDriver.h"
#endif

namespace linuxos {
namespace {

constexpr bool kWaylandBuilt = TOBBLE_WAYLAND;

std::unique_ptr<WindowDriver> OpenDriver(const DriverStart& start) {
  switch (*start.choice.driver) {
    case Driver::X11:
      return std::make_unique<X11Driver>(start);
    case Driver::Wayland:
#if TOBBLE_WAYLAND
      return std::make_unique<WaylandDriver>(start);
#else
      break;
#endif
  }
  // ChooseDriver picks only drivers this build has.
  std::abort();
}

}  // namespace
}  // namespace linuxos

namespace platform {

std::unique_ptr<Platform> CreatePlatform(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return std::make_unique<linuxos::LinuxPlatform>(std::move(arguments), linuxos::OpenDriver,
                                                  linuxos::kWaylandBuilt);
}

}  // namespace platform
