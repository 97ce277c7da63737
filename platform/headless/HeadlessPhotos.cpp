// The headless photos: plain colours the test names by path, so a test sees which photo is shown.
#include "platform/headless/Headless.h"

namespace headless {

platform::DecodedPhoto HeadlessPlatform::DecodePhoto(const std::string& path, int boxWidth,
                                                     int boxHeight, platform::PhotoFit) {
  platform::DecodedPhoto photo;
  const auto found = photos.find(path);
  if (found == photos.end()) {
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
