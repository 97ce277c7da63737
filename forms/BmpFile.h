#pragma once
// Reading Windows bitmap files: the embedded pictures, and those of a custom content folder.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "forms/Bitmap.h"
#include "forms/Graphic.h"

namespace forms {

// Reads an uncompressed BMP of 1 bit per pixel (palette kept) or 24 bits per pixel, stored
// bottom-up or top-down. Anything else (other depths, compression, damaged or truncated files,
// absurd sizes) gives nullopt; no field of the file is trusted before it is checked.
std::optional<TBitmap> ReadBmp(std::span<const unsigned char> file);

// Where a file that ReadBmp accepts keeps its pixels (rows of `stride` bytes, in the file's order).
struct BmpLayout {
  int width = 0, height = 0;
  TPixelFormat format = TPixelFormat::pf24bit;
  bool topDown = false;
  const unsigned char* pixels = nullptr;
  std::size_t stride = 0;
  std::array<TRgb, 2> palette{TRgb{0, 0, 0}, TRgb{255, 255, 255}};
  // Row y of the picture, counted from its top.
  const unsigned char* Row(int y) const {
    return pixels + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
  }
};

// A BMP picture that stays in its file's bytes and is read each time it is drawn, as a JPEG
// picture is decoded: a page not shown yet costs neither time nor memory. Keeps a view of `data`,
// which must outlive it. A file that ReadBmp refuses gives size 0 x 0 and draws nothing.
class TBmpImage final : public TGraphic {
 public:
  explicit TBmpImage(std::span<const unsigned char> data);
  int Width() const override { return layout_.width; }
  int Height() const override { return layout_.height; }
  void DrawOnto(TBitmap& canvas) const override;
  const BmpLayout& Layout() const { return layout_; }

 private:
  BmpLayout layout_;
};

}  // namespace forms
