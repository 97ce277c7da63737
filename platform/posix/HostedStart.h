#pragma once
// How the program learns that a screen-saver host started it, and which place on which display
// a copy of the program holds: plain text rules, kept apart from X so that they can be tested
// anywhere.

#include <optional>
#include <string>
#include <vector>

namespace posixos {

// The window a screen-saver host lends the program, from its command line and the value of
// XSCREENSAVER_WINDOW (nullptr when unset); nullopt when no host started it. "--window-id N"
// (or "-window-id N") names the window; otherwise "--root" or "-root" names the window in the
// environment, hexadecimal with "0x" or decimal. 0 stands for the root window itself, which is
// what "--root" means when the environment names no usable window.
std::optional<unsigned long> HostWindow(const std::vector<std::string>& arguments,
                                        const char* environmentWindow);

// The place one copy of the program holds on a display: the display's name without its screen
// number (":5" and ":5.0" are one place, and so are "unix:5" and "localhost:5"), followed by the
// host's window when a host lent one (each host window runs its own copy).
std::string GuardPlace(const std::string& displayName, std::optional<unsigned long> hostWindow);

}  // namespace posixos
