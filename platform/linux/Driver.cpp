#include "platform/linux/Driver.h"

#include <cstdlib>
#include <string_view>

namespace linuxos {

namespace {
bool Present(const char* value) { return value && *value; }
}  // namespace

SessionEnvironment CurrentEnvironment() {
  return {std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")};
}

bool IsWaylandSession(const SessionEnvironment& environment) {
  return Present(environment.waylandDisplay) ||
         (Present(environment.sessionType) && std::string_view(environment.sessionType) == "wayland");
}

std::optional<std::string> WhyAnXWindowCannotLock(const SessionEnvironment& environment) {
  if (!IsWaylandSession(environment)) return std::nullopt;
  return "this is a Wayland session: an X11 window cannot lock it, so the screen is not locked; "
         "lock it with the desktop's own lock, or switch the screen saver's password off";
}

}  // namespace linuxos
