/*
 * Detects an earlier running copy through a named platform guard.
 */
#include "funlib/Instance.h"

#include <algorithm>

#include "platform/Platform.h"

namespace funlib {

namespace {
platform::GuardService::Result CreateGuard(const std::string& name) {
  std::string guard = name;
  std::replace(guard.begin(), guard.end(), '\\', '!');
  return platform::Services().Guard().CreateGuard(guard);
}
}  // namespace

bool IsFirstInstance(const std::string& name) {
  const auto result = CreateGuard(name);
  // A zero handle counts as a first instance, so failing to create the guard does not stop the
  // program.
  if (result.handle != 0 && result.alreadyExisted) {
    // Otherwise this copy would keep the guard alive too.
    platform::Services().Guard().CloseGuard(result.handle);
    return false;
  }
  return true;
}

void HoldInstanceGuard(const std::string& name) { CreateGuard(name); }

}  // namespace funlib
