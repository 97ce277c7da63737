#pragma once
// What goes wrong inside a running saver: a line on standard error and in the user's own log,
// ${XDG_STATE_HOME:-$HOME/.local/state}/orvane/tobble-screensaver.log (mode 0600). Never in the
// shared status file, which every user can read. A log that cannot be written loses the line
// there, not the run.

#include <string>

namespace linuxos {

void LogError(const std::string& text);

// The log's path, for the tests and the manual page to agree on.
std::string UserLogPath();

}  // namespace linuxos
