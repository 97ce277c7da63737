#include "platform/linux/Driver.h"

#include <cstdlib>
#include <string_view>

namespace linuxos {

namespace {
bool Present(const char* value) { return value && *value; }

bool Is(const char* value, std::string_view expected) {
  return Present(value) && std::string_view(value) == expected;
}

// One of the names in a colon-separated list, as XDG_CURRENT_DESKTOP holds them.
bool Lists(const char* list, std::string_view name) {
  if (!Present(list)) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    if (rest.substr(0, colon) == name) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

constexpr const char* kGnome =
    "GNOME offers other programs neither an overlay over the whole screen nor the session lock "
    "under Wayland";
}  // namespace

SessionEnvironment CurrentEnvironment() {
  return {std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
          std::getenv("XDG_SESSION_TYPE"),  std::getenv("TOBBLE_DRIVER"),
          std::getenv("WAYLAND_SOCKET"),    std::getenv("XDG_CURRENT_DESKTOP")};
}

DriverChoice ChooseDriver(const SessionEnvironment& environment, const DriverNeeds& needs) {
  DriverChoice choice;
  const bool reachable = Present(environment.waylandDisplay) || Present(environment.waylandSocket);
  choice.waylandSession = reachable || Is(environment.sessionType, "wayland");
  choice.gnomeWayland = choice.waylandSession && Lists(environment.currentDesktop, "GNOME");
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
  // Only a compositor we can reach (WAYLAND_DISPLAY, or a connection handed over in
  // WAYLAND_SOCKET) serves the full-screen saver itself; everything else goes through X11,
  // Xwayland included. GNOME's serves it no overlay: there the saver runs through Xwayland, as
  // any other program's window, where there is one.
  if (choice.gnomeWayland && !Present(environment.display)) {
    choice.problem = std::string(kGnome) +
                     ", and there is no X server (DISPLAY is not set): the screen saver cannot "
                     "cover the screen here; use GNOME's own screen lock and blank screen";
    return choice;
  }
  if (needs.waylandBuilt && needs.saverOnly && reachable && !choice.gnomeWayland) {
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

std::optional<std::string> WhyItCannotLock(const DriverChoice& choice, bool sessionLockOffered) {
  if (choice.driver == Driver::Wayland && !sessionLockOffered)
    return "the screen saver's password is on, but the Wayland compositor offers no session lock "
           "(ext-session-lock-v1), so the screen is not locked; lock it with the desktop's own "
           "lock, or switch the screen saver's password off";
  if (choice.driver == Driver::X11 && choice.gnomeWayland)
    return std::string(kGnome) +
           ": an X11 window cannot lock it, so the screen is not locked; lock it with GNOME's own "
           "screen lock, or switch the screen saver's password off";
  if (choice.driver == Driver::X11 && choice.waylandSession)
    return "this is a Wayland session: an X11 window cannot lock it, so the screen is not "
           "locked; lock it with the desktop's own lock, or switch the screen saver's password "
           "off";
  return std::nullopt;
}

}  // namespace linuxos
