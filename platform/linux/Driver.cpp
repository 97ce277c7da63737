#include "platform/linux/Driver.h"

#include <cstdlib>
#include <string_view>

namespace linuxos {

namespace {
bool Present(const char* value) { return value && *value; }

bool Is(const char* value, std::string_view expected) {
  return Present(value) && std::string_view(value) == expected;
}
}  // namespace

SessionEnvironment CurrentEnvironment() {
  return {std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), std::getenv("XDG_SESSION_TYPE"),
          std::getenv("TOBBLE_DRIVER")};
}

DriverChoice ChooseDriver(const SessionEnvironment& environment, const DriverNeeds& needs) {
  DriverChoice choice;
  choice.waylandSession =
      Present(environment.waylandDisplay) || Is(environment.sessionType, "wayland");
  if (Present(environment.forced)) {
    if (Is(environment.forced, "x11")) {
      choice.driver = Driver::X11;
    } else if (Is(environment.forced, "wayland")) {
      if (needs.waylandBuilt)
        choice.driver = Driver::Wayland;
      else
        choice.problem = "TOBBLE_DRIVER=wayland: this build has no Wayland driver; use x11";
    } else {
      choice.problem = "TOBBLE_DRIVER=" + std::string(environment.forced) +
                       ": no such driver; use x11 or wayland";
    }
    return choice;
  }
  // Only a compositor we can reach (WAYLAND_DISPLAY) serves the full-screen saver itself;
  // everything else goes through X11, Xwayland included.
  if (needs.waylandBuilt && needs.saverOnly && Present(environment.waylandDisplay)) {
    choice.driver = Driver::Wayland;
    return choice;
  }
  // Without DISPLAY an X11 driver has nothing to open, unless the session is no Wayland one
  // either: then opening the display says what is missing.
  if (choice.waylandSession && !Present(environment.display)) {
    choice.problem =
        needs.waylandBuilt
            ? "this is a Wayland session without an X server (DISPLAY is not set): only the "
              "full-screen saver (/s) draws through Wayland; this mode needs X11"
            : "this is a Wayland session without an X server (DISPLAY is not set), and this "
              "build draws only through X11";
    return choice;
  }
  choice.driver = Driver::X11;
  return choice;
}

std::optional<std::string> WhyItCannotLock(const DriverChoice& choice) {
  if (choice.driver == Driver::Wayland)
    return "the screen saver's password is on, but its Wayland overlay cannot lock the session, "
           "so the screen is not locked; lock it with the desktop's own lock, or switch the "
           "screen saver's password off";
  if (choice.driver == Driver::X11 && choice.waylandSession)
    return "this is a Wayland session: an X11 window cannot lock it, so the screen is not "
           "locked; lock it with the desktop's own lock, or switch the screen saver's password "
           "off";
  return std::nullopt;
}

}  // namespace linuxos
