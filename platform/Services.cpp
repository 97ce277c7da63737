#include "platform/Platform.h"

#include <cassert>

namespace platform {

namespace {
Platform* installed = nullptr;
}

Platform& Services() {
  assert(installed && "no platform installed");
  return *installed;
}

void Install(Platform* platform) { installed = platform; }

}  // namespace platform
