// The headless monitors: a list the test sets, and cover windows that are rows of the window
// table carrying the input they report, for the test to send.
#include "platform/headless/Headless.h"

namespace headless {

namespace {
// Gives left, top, width and height, so a screen of 1024 by 768 at the origin reads "0,0,1024,768"
// in the recorded calls.
std::string Area(const platform::Monitor& m) {
  return std::to_string(m.left) + "," + std::to_string(m.top) + "," + std::to_string(m.width) +
         "," + std::to_string(m.height);
}

class HeadlessCover final : public platform::CoverWindow {
 public:
  HeadlessCover(HeadlessPlatform& os, platform::WindowHandle handle) : os_(os), handle_(handle) {}
  ~HeadlessCover() override {
    // The area is read from the window's row, so this has to come before the erase.
    os_.calls.push_back("CloseCover(" + Area(*os_.windows[handle_].cover) + ")");
    os_.windows.erase(handle_);
  }

 private:
  HeadlessPlatform& os_;
  platform::WindowHandle handle_;
};
}  // namespace

std::vector<platform::Monitor> HeadlessPlatform::EnumMonitors() {
  // Built at each call, so a later change of screenWidth or screenHeight shows here while the list
  // is empty.
  if (monitors.empty()) return {platform::Monitor{0, 0, screenWidth, screenHeight}};
  return monitors;
}

void HeadlessPlatform::ChangeDisplays(std::vector<platform::Monitor> now) {
  monitors = std::move(now);
  // The new list is already in place, so a watcher that calls EnumMonitors sees the changed set.
  if (displayWatch_) displayWatch_();
}

// Keeps one watcher: a second call replaces the first, and an empty function ends the reports.
void HeadlessPlatform::WatchDisplayChanges(std::function<void()> changed) {
  displayWatch_ = std::move(changed);
}

std::unique_ptr<platform::CoverWindow> HeadlessPlatform::CreateCover(const platform::Monitor& area,
                                                                     platform::CoverInput input) {
  Record("CreateCover(" + Area(area) + ")");
  const platform::WindowHandle handle = AddWindow("", 0, 0, platform::WS_EX_TOPMOST);
  windows[handle].cover = area;
  windows[handle].coverInput = std::move(input);
  return std::make_unique<HeadlessCover>(*this, handle);
}

std::vector<platform::WindowHandle> HeadlessPlatform::Covers() const {
  std::vector<platform::WindowHandle> found;
  // The table is a map, so the handles come out in ascending order.
  for (const auto& [handle, window] : windows)
    if (window.cover) found.push_back(handle);
  return found;
}

}  // namespace headless
