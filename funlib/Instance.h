#pragma once
#include <string>

namespace funlib {
// True when no other process holds the guard of that name; the guard is then held until this
// process ends. "\" cannot stand in a guard name and is replaced by "!".
bool IsFirstInstance(const std::string& name);

// Holds the guard of that name until this process ends, whether or not another process holds
// it too: a later IsFirstInstance of that name is false while this process runs.
void HoldInstanceGuard(const std::string& name);
}  // namespace funlib
