// The headless photos: plain colours the test names by path (or, for a photo held in memory, by
// its bytes), so a test sees which photo is shown.
#include "platform/headless/Headless.h"

#include <memory>
#include <vector>

namespace headless {

// Each call adds a new decoder and returns it, so two platforms do not share colours. The vector
// holds pointers, so references handed out earlier stay valid when it grows.
PlainPhotos& PlainPhotos::Kept() {
  static auto* kept = new std::vector<std::unique_ptr<PlainPhotos>>;
  return *kept->emplace_back(std::make_unique<PlainPhotos>());
}

platform::DecodedPhoto PlainPhotos::Plain(const std::string& name, const forms::TRgb* colour,
                                          int boxWidth, int boxHeight) {
  platform::DecodedPhoto photo;
  // Both decoders pass null for a photo that is not listed; only the message is set then, and
  // status, bitmap and area keep their defaults.
  if (!colour) {
    photo.message = name + ": no such photo";
    return photo;
  }
  photo.status = platform::DecodedPhoto::Status::Ok;
  photo.bitmap = forms::TBitmap(boxWidth, boxHeight);
  for (int y = 0; y < boxHeight; ++y)
    for (int x = 0; x < boxWidth; ++x) photo.bitmap.SetPixel(x, y, *colour);
  // The picture covers the whole box whatever fit was asked for: a 40 by 30 box gives {0, 0, 40,
  // 30}.
  photo.area = {0, 0, boxWidth, boxHeight};
  return photo;
}

platform::DecodedPhoto PlainPhotos::DecodePhoto(const std::string& path, int boxWidth,
                                                int boxHeight, platform::PhotoFit) {
  const auto found = colours.find(path);
  return Plain(path, found == colours.end() ? nullptr : &found->second, boxWidth, boxHeight);
}

platform::DecodedPhoto PlainPhotos::DecodePhotoBytes(std::span<const unsigned char> bytes,
                                                     const std::string& name, int boxWidth,
                                                     int boxHeight, platform::PhotoFit) {
  // The key is the entire content, zero bytes included, as the string is built from a range;
  // `name` only serves the failure message.
  const auto found = coloursOfBytes.find(std::string(bytes.begin(), bytes.end()));
  return Plain(name, found == coloursOfBytes.end() ? nullptr : &found->second, boxWidth, boxHeight);
}

}  // namespace headless
