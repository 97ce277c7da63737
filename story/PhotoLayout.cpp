/*
 * Maps stored sizes and pixels to the upright picture and fits that picture into a box, without
 * state; PlacePhoto takes the size ShownSize gives, so its crop is in upright pixels, not stored
 * ones.
 */
#include "story/PhotoLayout.h"

#include <algorithm>
#include <cmath>

namespace story {

bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

PhotoSize ShownSize(PhotoSize stored, int orientation) {
  return SwapsSides(orientation) ? PhotoSize{stored.height, stored.width} : stored;
}

PhotoPixel ShownPixel(int orientation, PhotoSize stored, int x, int y) {
  // Both edges are the stored picture's, even where the sides swap: with 4 x 3 stored and
  // orientation 6, pixel (0, 0) lands at (2, 0), the top right of the 3 x 4 shown.
  const int right = stored.width - 1, bottom = stored.height - 1;
  switch (orientation) {
    case 2: return {right - x, y};           // mirrored
    case 3: return {right - x, bottom - y};  // upside down
    case 4: return {x, bottom - y};          // mirrored upside down
    case 5: return {y, x};                   // mirrored, turned a quarter left
    case 6: return {bottom - y, x};          // turned a quarter left: shown turned right
    case 7: return {bottom - y, right - x};  // mirrored, turned a quarter right
    case 8: return {y, right - x};           // turned a quarter right: shown turned left
    default: return {x, y};
  }
}

PhotoPlacement PlacePhoto(PhotoSize shown, PhotoSize box, bool fill) {
  PhotoPlacement placement;
  // An empty photo side would divide by zero below; the caller gets a default placement with a
  // zero crop.
  if (shown.width <= 0 || shown.height <= 0 || box.width <= 0 || box.height <= 0) return placement;
  const double across = static_cast<double>(box.width) / shown.width;
  const double down = static_cast<double>(box.height) / shown.height;
  if (fill) {
    const double scale = std::max(across, down);
    placement.area = {0, 0, box.width, box.height};
    // A 400 x 300 photo filling 200 x 200 has scale 2/3 and crop 300 x 300; the minimum stops
    // rounding from pushing the crop past the photo.
    placement.cropWidth = std::min<double>(shown.width, box.width / scale);
    placement.cropHeight = std::min<double>(shown.height, box.height / scale);
    return placement;
  }
  const double scale = std::min(across, down);
  // The lower bound keeps a thin photo visible: 1000 x 1 in 100 x 100 rounds to height 0 and gets
  // 1.
  const int width = std::clamp(static_cast<int>(std::lround(shown.width * scale)), 1, box.width);
  const int height = std::clamp(static_cast<int>(std::lround(shown.height * scale)), 1, box.height);
  placement.area = {(box.width - width) / 2, (box.height - height) / 2, width, height};
  placement.cropWidth = shown.width;
  placement.cropHeight = shown.height;
  return placement;
}

}  // namespace story
