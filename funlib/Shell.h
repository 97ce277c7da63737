#pragma once
#include <string>

namespace funlib {
// Asks the desktop shell to open FileName with the verb "open"; true when it accepted.
bool ShellOpen(const std::string& fileName, const std::string& parameters,
               const std::string& directory);
}  // namespace funlib
