#pragma once
#include <string>

namespace funlib {
// Records one start of the named program in the software register "Orvane.ini" shared by the
// maker's programs. Its own failures go to the status file; only a failure to write that file
// escapes.
void RegisterSoftware(const std::string& name, const std::string& version, const std::string& hint,
                      bool acceptUsername, bool acceptPassword, bool acceptFilename,
                      bool listApplication);
}  // namespace funlib
