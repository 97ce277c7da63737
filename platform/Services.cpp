#include "platform/Platform.h"

#include <cassert>

namespace platform {

namespace {
Platform* installed = nullptr;

class WholeScreen final : public MonitorService {
 public:
  explicit WholeScreen(WindowSystem& windows) : windows_(windows) {}
  std::vector<Monitor> EnumMonitors() override {
    // The size is asked for anew on each call, so a changed resolution shows in the next answer
    // although no change is ever reported.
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
    DecodedPhoto photo;
    photo.message = path + ": this system has no photo decoder";
    return photo;
  }
};

class NoText final : public TextService {
 public:
  int DrawnWidth(const forms::TFont& font, const std::string& utf8) override {
    int characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the others count: the two
    // bytes C3 A9 add 1.
    for (const char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Multiplying before halving loses less to rounding: 3 characters at height 13 give 39 / 2 =
    // 19, not 18.
    return characters * font.Height / 2;
  }
  void DrawCentred(forms::TBitmap&, const forms::TRect&, const forms::TFont&,
                   const std::string&) override {}
};

class NoFileDialogs final : public FileDialogService {
 public:
  std::optional<std::string> ChooseFileToOpen(WindowHandle, const std::string&,
                                              const std::string&, const std::string&,
                                              const std::vector<std::string>&) override {
    return std::nullopt;
  }
};
}  // namespace

Platform::Platform() = default;
Platform::~Platform() = default;

MonitorService& Platform::Monitors() {
  // Windows() is pure virtual in the base, so this has to wait until the derived platform is
  // constructed; the constructor could not make the call.
  if (!wholeScreen_) wholeScreen_ = std::make_unique<WholeScreen>(Windows());
  return *wholeScreen_;
}

DecodedPhoto PhotoService::DecodePhotoBytes(std::span<const unsigned char>, const std::string& name,
                                           int, int, PhotoFit) {
  DecodedPhoto photo;
  photo.message = name + ": this decoder reads photos from files only";
  return photo;
}

PhotoService& Platform::Photos() {
  if (!noPhotos_) noPhotos_ = std::make_unique<NoPhotos>();
  return *noPhotos_;
}

TextService& Platform::Text() {
  if (!noText_) noText_ = std::make_unique<NoText>();
  return *noText_;
}

FileDialogService& Platform::FileDialogs() {
  if (!noFileDialogs_) noFileDialogs_ = std::make_unique<NoFileDialogs>();
  return *noFileDialogs_;
}

Platform& Services() {
  assert(installed && "no platform installed");
  return *installed;
}

// Takes no ownership: the previous platform is not deleted, and the caller must keep the new one
// alive while Services() is in use.
void Install(Platform* platform) { installed = platform; }

}  // namespace platform
