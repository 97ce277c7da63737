/*
 * Checks a BMP file's headers and turns them into a layout that both readers use: ReadBmp copies
 * the rows into a bitmap, while TBmpImage keeps the layout and reads the file's bytes at each
 * draw. The size and offset checks sit in ReadBmpLayout, so the code after it steps through the
 * rows without testing again. A layout points into the file, whose bytes must therefore outlive
 * it.
 */
#include "forms/BmpFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace forms {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kMinInfoHeaderSize = 40;  // older, smaller headers are not supported
constexpr std::int64_t kMaxSide = 32768;
constexpr std::uint32_t kUncompressed = 0;

// These helpers build little-endian values byte by byte, so neither alignment nor the machine's
// byte order matters. The caller must have made sure that the bytes exist.
std::uint32_t U16(std::span<const unsigned char> b, std::size_t at) {
  return b[at] | b[at + 1] << 8;
}
std::uint32_t U32(std::span<const unsigned char> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::int64_t S32(std::span<const unsigned char> b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

// Where a checked file keeps its pixels.
std::optional<BmpLayout> ReadBmpLayout(std::span<const unsigned char> file) {
  // This test has to come first: the fields read below end before byte 50, inside the 54 bytes
  // required here.
  if (file.size() < kFileHeaderSize + kMinInfoHeaderSize) return std::nullopt;
  if (file[0] != 'B' || file[1] != 'M') return std::nullopt;

  const std::uint64_t pixelOffset = U32(file, 10);
  const std::uint64_t infoSize = U32(file, 14);
  const std::int64_t width = S32(file, 18);
  const std::int64_t height = S32(file, 22);  // negative: rows stored top-down
  const std::uint32_t planes = U16(file, 26);
  const std::uint32_t bits = U16(file, 28);
  const std::uint32_t compression = U32(file, 30);
  const std::uint32_t coloursUsed = U32(file, 46);

  if (infoSize < kMinInfoHeaderSize || infoSize > file.size() - kFileHeaderSize)
    return std::nullopt;
  if (planes != 1 || compression != kUncompressed || (bits != 1 && bits != 24)) return std::nullopt;
  // In 64 bits even the lowest 32-bit height can be negated without overflow; the limit on the
  // next line then refuses it.
  const std::int64_t rows = height < 0 ? -height : height;
  if (width <= 0 || width > kMaxSide || rows == 0 || rows > kMaxSide) return std::nullopt;

  const std::uint64_t paletteOffset = kFileHeaderSize + infoSize;
  std::uint64_t paletteEnd = paletteOffset;
  if (bits == 1) {
    // A count of 0 means the full palette for the depth, so 0 and 2 both stand for two entries of
    // four bytes.
    if (coloursUsed != 0 && coloursUsed != 2) return std::nullopt;
    paletteEnd += 2 * 4;
  }
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  // The offset is compared with the file size before it is subtracted from it; otherwise the
  // difference could wrap to a huge number and a short file would pass. The product cannot
  // overflow, because width and row count are already limited to kMaxSide.
  if (pixelOffset < paletteEnd || pixelOffset > file.size() ||
      stride * rows > file.size() - pixelOffset)
    return std::nullopt;

  BmpLayout layout;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(rows);
  layout.format = bits == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf24bit;
  layout.topDown = height < 0;
  layout.pixels = file.data() + pixelOffset;
  layout.stride = static_cast<std::size_t>(stride);
  if (bits == 1) {
    for (std::size_t i = 0; i < 2; ++i) {
      const unsigned char* quad = file.data() + paletteOffset + 4 * i;  // blue, green, red, 0
      layout.palette[i] = TRgb{quad[2], quad[1], quad[0]};
    }
  }
  return layout;
}

}  // namespace

std::optional<TBitmap> ReadBmp(std::span<const unsigned char> file) {
  const std::optional<BmpLayout> layout = ReadBmpLayout(file);
  if (!layout) return std::nullopt;
  TBitmap bitmap(layout->width, layout->height, layout->format);
  // TBitmap keeps the file's row layout, so each row is one copy.
  for (int y = 0; y < layout->height; ++y)
    std::memcpy(bitmap.ScanLine(y), layout->Row(y), layout->stride);
  bitmap.Palette() = layout->palette;
  return bitmap;
}

TBmpImage::TBmpImage(std::span<const unsigned char> data) {
  // After a refusal layout_ keeps its defaults, and the width of 0 is what makes DrawOnto return
  // early.
  if (std::optional<BmpLayout> layout = ReadBmpLayout(data)) layout_ = *layout;
}

void TBmpImage::DrawOnto(TBitmap& canvas) const {
  if (layout_.width <= 0 || canvas.PixelFormat() != TPixelFormat::pf24bit) return;
  // Only the overlap from the top-left corner is drawn: a larger picture is cut off, and a larger
  // canvas keeps its remaining pixels.
  const int rows = std::min(layout_.height, canvas.Height());
  const int columns = std::min(layout_.width, canvas.Width());
  for (int y = 0; y < rows; ++y) {
    const unsigned char* from = layout_.Row(y);
    std::uint8_t* to = canvas.ScanLine(y);
    if (layout_.format == TPixelFormat::pf24bit) {
      std::memcpy(to, from, 3 * static_cast<std::size_t>(columns));
      continue;
    }
    for (int x = 0; x < columns; ++x, to += 3) {
      const TRgb c = layout_.palette[(from[x / 8] >> (7 - x % 8)) & 1];
      to[0] = c.b, to[1] = c.g, to[2] = c.r;
    }
  }
}

}  // namespace forms
