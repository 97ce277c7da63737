#pragma once
#include <string>

namespace funlib {
// True when no other process holds the guard of that name; the guard is then held until this
// process ends. "\" cannot stand in a guard name and is replaced by "!".
bool IsFirstInstance(const std::string& name);
}  // namespace funlib
