#include "platform/headless/Headless.h"

namespace platform {

// The headless program: the arguments as given, nothing on screen, one virtual minute, and a
// report of what it asked of the system.
std::unique_ptr<Platform> CreatePlatform(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto os = std::make_unique<headless::HeadlessPlatform>(std::move(arguments));
  os->loopDeadlineMs = 60 * 1000;
  os->reportOnExit = true;
  return os;
}

}  // namespace platform
