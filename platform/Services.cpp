#include "platform/Platform.h"

#include <cassert>

namespace platform {

namespace {
Platform* installed = nullptr;

class WholeScreen final : public MonitorService {
 public:
  explicit WholeScreen(WindowSystem& windows) : windows_(windows) {}
  std::vector<Monitor> EnumMonitors() override {
    return {Monitor{0, 0, windows_.ScreenWidth(), windows_.ScreenHeight()}};
  }
  std::unique_ptr<CoverWindow> CreateCover(const Monitor&, CoverInput) override { return nullptr; }
  void WatchDisplayChanges(std::function<void()>) override {}

 private:
  WindowSystem& windows_;
};
}  // namespace

Platform::Platform() = default;
Platform::~Platform() = default;

MonitorService& Platform::Monitors() {
  if (!wholeScreen_) wholeScreen_ = std::make_unique<WholeScreen>(Windows());
  return *wholeScreen_;
}

Platform& Services() {
  assert(installed && "no platform installed");
  return *installed;
}

void Install(Platform* platform) { installed = platform; }

}  // namespace platform
