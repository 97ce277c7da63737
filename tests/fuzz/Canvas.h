#pragma once
// Drawing a picture into a canvas that is part smaller, part larger than most pictures, and the
// promise every drawing keeps: nothing of the canvas beyond the picture is touched.

#include <algorithm>

#include "FuzzCheck.h"
#include "forms/Graphic.h"

namespace fuzz {

inline constexpr int kCanvasWidth = 64;
inline constexpr int kCanvasHeight = 48;

inline forms::TRgb Background(int x, int y) {
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x5A};
}

// Draws `picture` and returns the canvas, checked outside the picture's area.
inline forms::TBitmap DrawChecked(const forms::TGraphic& picture) {
  forms::TBitmap canvas(kCanvasWidth, kCanvasHeight);
  for (int y = 0; y < kCanvasHeight; ++y)
    for (int x = 0; x < kCanvasWidth; ++x) canvas.SetPixel(x, y, Background(x, y));
  picture.DrawOnto(canvas);
  const int width = std::clamp(picture.Width(), 0, kCanvasWidth);
  const int height = std::clamp(picture.Height(), 0, kCanvasHeight);
  for (int y = 0; y < kCanvasHeight; ++y)
    for (int x = y < height ? width : 0; x < kCanvasWidth; ++x)
      FUZZ_CHECK(canvas.Pixel(x, y) == Background(x, y));
  return canvas;
}

}  // namespace fuzz
