#include "funlib/Instance.h"

#include <algorithm>

#include "platform/Platform.h"

namespace funlib {

bool IsFirstInstance(const std::string& name) {
  std::string guard = name;
  std::replace(guard.begin(), guard.end(), '\\', '!');
  auto& guards = platform::Services().Guard();
  const auto result = guards.CreateGuard(guard);
  if (result.handle != 0 && result.alreadyExisted) {
    guards.CloseGuard(result.handle);
    return false;
  }
  return true;
}

}  // namespace funlib
