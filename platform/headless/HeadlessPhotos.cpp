// The headless photos: plain colours the test names by path, so a test sees which photo is shown.
#include "platform/headless/Headless.h"

#include <memory>
#include <vector>

namespace headless {

PlainPhotos& PlainPhotos::Kept() {
  static auto* kept = new std::vector<std::unique_ptr<PlainPhotos>>;
  return *kept->emplace_back(std::make_unique<PlainPhotos>());
}

platform::DecodedPhoto PlainPhotos::DecodePhoto(const std::string& path, int boxWidth,
                                                int boxHeight, platform::PhotoFit) {
  platform::DecodedPhoto photo;
  const auto found = colours.find(path);
  if (found == colours.end()) {
    photo.message = path + ": no such photo";
    return photo;
  }
  photo.status = platform::DecodedPhoto::Status::Ok;
  photo.bitmap = forms::TBitmap(boxWidth, boxHeight);
  for (int y = 0; y < boxHeight; ++y)
    for (int x = 0; x < boxWidth; ++x) photo.bitmap.SetPixel(x, y, found->second);
  photo.area = {0, 0, boxWidth, boxHeight};
  return photo;
}

}  // namespace headless
