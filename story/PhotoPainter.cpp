/*
 * Paints a photo into its box row by row. The constructor fixes the placement, Reduction tells how
 * far the source may be shrunk, and the scaler from Scaler sends its finished rows to Put; Done
 * then hands the result over. Scaling works in the stored orientation, and only Put turns pixels
 * upright.
 */
#include "story/PhotoPainter.h"

#include <utility>

namespace story {

platform::DecodedPhoto PhotoRefusal(platform::DecodedPhoto::Status status,
                                    const std::string &path,
                                    const std::string &why) {
  platform::DecodedPhoto photo;
  photo.status = status;
  photo.message = path + ": " + why;
  return photo;
}

PhotoPainter::PhotoPainter(int boxWidth, int boxHeight, bool fill,
                           PhotoSize stored, int orientation)
    : orientation_(orientation), stored_(stored) {
  photo_.bitmap = forms::TBitmap(boxWidth, boxHeight);
  const PhotoPlacement place =
      PlacePhoto(ShownSize(stored, orientation), {boxWidth, boxHeight}, fill);
  photo_.area = place.area;
  const bool turned = SwapsSides(orientation);
  // Target and crop go back to the stored orientation: an upright area 300 wide and 400 high is
  // filled by 300 rows of 400 pixels.
  target_ = turned ? PhotoSize{place.area.Height, place.area.Width}
                   : PhotoSize{place.area.Width, place.area.Height};
  cropWidth_ = turned ? place.cropHeight : place.cropWidth;
  cropHeight_ = turned ? place.cropWidth : place.cropHeight;
}

int PhotoPainter::Reduction() const {
  // Largest first, so the first fit wins: a 4000 x 3000 crop for 1000 x 700 fails at 8 (500 wide)
  // and takes 4 (1000 x 750).
  for (int reduction : {8, 4, 2})
    if (cropWidth_ / reduction >= target_.width &&
        cropHeight_ / reduction >= target_.height)
      return reduction;
  return 1;
}

AreaScaler PhotoPainter::Scaler(int width, int height) {
  // The crop is in stored pixels, so it shrinks with the decoded size, each side by its own ratio.
  const double across = static_cast<double>(width) / stored_.width;
  const double down = static_cast<double>(height) / stored_.height;
  // The callback holds `this`: the painter must stay in place while the scaler is in use.
  return AreaScaler(width, height, cropWidth_ * across, cropHeight_ * down,
                    target_.width, target_.height,
                    [this](int y, const std::uint8_t *rgb) { Put(y, rgb); });
}

platform::DecodedPhoto PhotoPainter::Done(int reduction) {
  photo_.status = platform::DecodedPhoto::Status::Ok;
  photo_.reduction = reduction;
  // Moves the bitmap out, so this comes after the last row and only once.
  return std::move(photo_);
}

void PhotoPainter::Put(int y, const std::uint8_t *rgb) {
  forms::TBitmap &box = photo_.bitmap;
  for (int x = 0; x < target_.width; ++x, rgb += 3) {
    const PhotoPixel at = ShownPixel(orientation_, target_, x, y);
    std::uint8_t *bgr =
        box.ScanLine(photo_.area.Top + at.y) + 3 * (photo_.area.Left + at.x);
    bgr[0] = rgb[2];
    bgr[1] = rgb[1];
    bgr[2] = rgb[0];
  }
}

} // namespace story
