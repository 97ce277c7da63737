#pragma once
// What goes wrong inside a running saver, one line at a time in the user's own log,
// %LOCALAPPDATA%\Orvane\tobble-screensaver.log (UTF-8). A log that cannot be written loses the
// line, not the run.

#include <string>

namespace win32 {

void AppendToUserLog(const std::string& line);

}  // namespace win32
