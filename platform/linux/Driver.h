#pragma once
// The window system the program draws through, chosen once at start from the environment: the
// session's own variables, or TOBBLE_DRIVER to force one. An environment variable and not a
// switch, since the command line belongs to the screen-saver modes and to the hosts.

#include <optional>
#include <string>

namespace linuxos {

enum class Driver { X11, Wayland };

// The variables that decide; one that is unset or empty is absent.
struct SessionEnvironment {
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* display = nullptr;         // DISPLAY
  const char* sessionType = nullptr;     // XDG_SESSION_TYPE
  const char* forced = nullptr;          // TOBBLE_DRIVER: x11 or wayland
  // WAYLAND_SOCKET: a connection handed over by whoever started us (a locker, for its
  // background), which libwayland takes before WAYLAND_DISPLAY.
  const char* waylandSocket = nullptr;
  const char* currentDesktop = nullptr;  // XDG_CURRENT_DESKTOP: a colon-separated list
};

// What the run asks of a driver, and what this build offers.
struct DriverNeeds {
  // The mode shows only the full-screen saver on the screen itself (/s outside a host): the one
  // mode the Wayland driver serves. The dialogs' toolkit and the hosts' windows are X11's.
  bool saverOnly = false;
  bool waylandBuilt = false;
};

struct DriverChoice {
  // Nothing when no driver of this build can serve the session: `problem` says why.
  std::optional<Driver> driver;
  // The session is the Wayland compositor's, even when the program reaches it through X11.
  bool waylandSession = false;
  // The session is GNOME's under Wayland, whose compositor offers other programs neither the
  // overlay nor the session lock.
  bool gnomeWayland = false;
  std::string problem;
};

// The program's own environment.
SessionEnvironment CurrentEnvironment();

DriverChoice ChooseDriver(const SessionEnvironment& environment, const DriverNeeds& needs);

// Why the chosen driver's full-screen saver cannot lock this session, or nothing when it can.
// Under a Wayland session an X window is only a client of the compositor's X server: the
// compositor's own windows, other Wayland clients and its shortcuts stay usable, so such a lock
// would only pretend. The Wayland driver locks only through the compositor's session lock
// (`sessionLockOffered`), which keeps the session locked even if the program dies; its overlay
// is no lock: the compositor drops it if the program dies, and its shortcuts still work over it.
std::optional<std::string> WhyItCannotLock(const DriverChoice& choice, bool sessionLockOffered);

}  // namespace linuxos
