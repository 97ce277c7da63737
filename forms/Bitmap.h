#pragma once
// A device-independent bitmap as the slideshow sees it: rows top-down, each row padded to a
// 4-byte stride. 24-bit rows hold three bytes per pixel in B, G, R order (the Windows DIB order,
// so a platform can hand the rows to the screen unchanged); 1-bit rows hold eight pixels per byte,
// most significant bit first, indexing a two-colour palette.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace forms {

enum class TPixelFormat { pf1bit, pf24bit };

struct TRgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const TRgb&) const = default;
};

// Hands out zeroed memory from calloc and leaves it alone when asked for zero bytes: the pages
// of a large bitmap cost neither time nor memory until something is drawn on them. Only a new
// vector of that size relies on it; one that grows again after shrinking would keep old bytes.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  bool operator==(const ZeroedAllocator&) const = default;
};

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  // Converts in place, keeping the image; nothing happens when the format is already `format`.
  // Only the 1-bit to 24-bit direction is needed (and supported).
  void SetPixelFormat(TPixelFormat format);

  // Resizes and clears to black (palette index 0 for 1-bit).
  void SetSize(int width, int height);

  std::uint8_t* ScanLine(int y) { return data_.data() + static_cast<std::size_t>(y) * stride_; }
  const std::uint8_t* ScanLine(int y) const {
    return data_.data() + static_cast<std::size_t>(y) * stride_;
  }
  int Stride() const { return stride_; }

  // Two-colour palette of a 1-bit bitmap.
  std::array<TRgb, 2>& Palette() { return palette_; }
  const std::array<TRgb, 2>& Palette() const { return palette_; }

  // Colour of one pixel, whatever the format (for tests and painting).
  TRgb Pixel(int x, int y) const;
  void SetPixel(int x, int y, TRgb c);  // 24-bit only

  bool SameImage(const TBitmap& other) const;  // same size and same colour at every pixel

 private:
  static int StrideFor(int width, TPixelFormat format);
  int width_ = 0, height_ = 0, stride_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  std::array<TRgb, 2> palette_{TRgb{0, 0, 0}, TRgb{255, 255, 255}};
  std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> data_;
};

}  // namespace forms
