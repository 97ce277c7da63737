#pragma once
// Which window system the session runs, read from the environment the program started in.

#include <optional>
#include <string>

namespace linuxos {

// The variables that tell the session apart; a variable that is unset or empty is absent.
struct SessionEnvironment {
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* sessionType = nullptr;     // XDG_SESSION_TYPE
};

// The program's own environment.
SessionEnvironment CurrentEnvironment();

bool IsWaylandSession(const SessionEnvironment& environment);

// Why a full-screen X window cannot lock this session, or nothing when it can. Under a Wayland
// session an X window is only a client of the compositor's X server: the compositor's own
// windows, other Wayland clients and its shortcuts stay usable, so such a lock would only
// pretend.
std::optional<std::string> WhyAnXWindowCannotLock(const SessionEnvironment& environment);

}  // namespace linuxos
