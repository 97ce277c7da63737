/*
 * Keeps the pointer to the program's one platform and supplies the fallback monitor and photo
 * services for a platform that does not override them.
 */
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

class NoPhotos final : public PhotoService {
 public:
  DecodedPhoto DecodePhoto(const std::string& path, int, int, PhotoFit) override {
    // The status stays at its default, Unreadable, and the bitmap stays empty; only the message is
    // filled in.
    DecodedPhoto photo;
    photo.message = path + ": this system has no photo decoder";
    return photo;
  }
};
}  // namespace

Platform::Platform() = default;
Platform::~Platform() = default;

MonitorService& Platform::Monitors() {
  // Built on first use because Windows() is virtual and cannot reach the derived platform from
  // this constructor.
  if (!wholeScreen_) wholeScreen_ = std::make_unique<WholeScreen>(Windows());
  return *wholeScreen_;
}

PhotoService& Platform::Photos() {
  if (!noPhotos_) noPhotos_ = std::make_unique<NoPhotos>();
  return *noPhotos_;
}

Platform& Services() {
  assert(installed && "no platform installed");
  return *installed;
}

// The pointer is not owned, so the platform must outlive every use of Services().
void Install(Platform* platform) { installed = platform; }

}  // namespace platform
