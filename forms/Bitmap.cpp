/*
 * Stores a picture in padded rows and reads, writes, converts and compares its pixels. SetSize
 * derives the stride from width and format and makes the storage; pixel access then goes through
 * ScanLine, which relies on that stride, so coordinates must lie inside the bitmap.
 */
#include "forms/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace forms {

TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) {
  SetSize(width, height);
}

int TBitmap::StrideFor(int width, TPixelFormat format) {
  const int bits = format == TPixelFormat::pf24bit ? width * 24 : width;
  // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 4 words or 16 bytes.
  return ((bits + 31) / 32) * 4;
}

void TBitmap::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  stride_ = StrideFor(width_, format_);
  // A new vector replaces the old one instead of resizing it, because the allocator gives zeroed
  // bytes only in fresh memory.
  data_ = decltype(data_)(static_cast<std::size_t>(stride_) * height_);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_ || format != TPixelFormat::pf24bit) return;
  TBitmap converted(width_, height_, TPixelFormat::pf24bit);
  // The new rows start out black: black pixels are not written, so the memory of a black
  // picture (the wipes' black) is never touched and costs nothing.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (const TRgb c = Pixel(x, y); !(c == TRgb{})) converted.SetPixel(x, y, c);
  *this = std::move(converted);
}

TRgb TBitmap::Pixel(int x, int y) const {
  const std::uint8_t* row = ScanLine(y);
  // The leftmost pixel is the top bit: x = 10 reads byte 1 and shifts it right by 5.
  if (format_ == TPixelFormat::pf1bit) return palette_[(row[x / 8] >> (7 - x % 8)) & 1];
  const std::uint8_t* p = row + 3 * x;
  return TRgb{p[2], p[1], p[0]};
}

void TBitmap::SetPixel(int x, int y, TRgb c) {
  std::uint8_t* p = ScanLine(y) + 3 * x;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

bool TBitmap::SameImage(const TBitmap& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  if (format_ == other.format_ && format_ == TPixelFormat::pf24bit) {
    // Padding is left out of the comparison, since it may differ between equal pictures.
    const std::size_t used = static_cast<std::size_t>(width_) * 3;
    for (int y = 0; y < height_; ++y)
      if (std::memcmp(ScanLine(y), other.ScanLine(y), used) != 0) return false;
    return true;
  }
  // 1-bit pictures are compared by colour, because different palettes can make the same image from
  // different bits.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (!(Pixel(x, y) == other.Pixel(x, y))) return false;
  return true;
}

}  // namespace forms
