/*
 * Builds BMP files in memory, byte by byte, and checks what the reader makes of them. MakeBmp lays
 * out a file whose pixels follow from Colour or Bit, so ExpectPicture can recompute each expected
 * pixel without a stored image. The rejection tests start from such a good file and spoil or
 * shorten it. The last test uses ReadBmp as the reference for TBmpImage drawing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "forms/BmpFile.h"

namespace {

using forms::ReadBmp;
using forms::TBitmap;
using forms::TPixelFormat;
using forms::TRgb;
using Bytes = std::vector<unsigned char>;

// Stores the low 16 bits of v, least significant byte first, as BMP fields are. The index is
// unchecked, so at + 1 must lie inside b.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// The colour the test files give pixel (x, y) of a 24-bit picture: distinct everywhere.
TRgb Colour(int x, int y) {
  // The casts wrap above 255, so blue stays in step with x + y only up to 55. The pictures here
  // are far smaller.
  return TRgb{static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(100 + y),
              static_cast<std::uint8_t>(200 + x + y)};
}
// The bit of pixel (x, y) of a 1-bit picture.
bool Bit(int x, int y) { return (x + 2 * y) % 3 == 0; }

// A well-formed BMP file, written the way common tools write it; `topDown` stores a negative
// height and the rows in screen order; `infoSize` 124 writes the longest (V5) header.
Bytes MakeBmp(int width, int height, int bits, bool topDown = false, std::uint32_t infoSize = 40) {
  // Rows are padded to whole 32-bit units. 5 pixels of 24 bits are 120 bits: (120 + 31) / 32 = 4
  // units, 16 bytes. 33 pixels of 1 bit need 2 units, 8 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  // The pixels follow the 14-byte file header, the info header and, for 1 bit, two palette entries
  // of 4 bytes: 54 for a 24-bit file with the 40-byte header, 62 for a 1-bit one.
  const std::size_t offset = 14 + infoSize + (bits == 1 ? 8 : 0);
  Bytes b(offset + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offset));
  Put32(b, 14, infoSize);
  Put32(b, 18, static_cast<std::uint32_t>(width));
  Put32(b, 22, static_cast<std::uint32_t>(topDown ? -height : height));
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  if (bits == 1) {
    const std::size_t palette = 14 + infoSize;  // blue, green, red, 0: dark red and light blue
    // Entry 0 has only its red byte set, giving {128, 0, 0}. Entry 1 starts at palette + 4 and
    // reads back as {100, 200, 255}, the values ExpectPicture compares with.
    b[palette + 2] = 128;
    b[palette + 4] = 255;
    b[palette + 5] = 200;
    b[palette + 6] = 100;
  }
  for (int y = 0; y < height; ++y) {
    // Bottom-up files store the last screen row first: with height 3, row 0 goes to stored row 2.
    // Top-down files keep y as it is.
    unsigned char* row = b.data() + offset + stride * (topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      if (bits == 24) {
        const TRgb c = Colour(x, y);
        row[3 * x] = c.b;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.r;
      } else if (Bit(x, y)) {
        // The leftmost pixel is the highest bit. Pixel 10 sets 0x80 >> 2 = 0x20 in byte 1. Clear
        // bits need no work, as the buffer starts zeroed.
        row[x / 8] |= 0x80 >> (x % 8);
      }
    }
  }
  return b;
}

// A failed ASSERT leaves only this helper, which is enough to keep the loops from reading a
// missing bitmap or one of the wrong size.
void ExpectPicture(const std::optional<TBitmap>& bitmap, int width, int height, int bits) {
  ASSERT_TRUE(bitmap.has_value());
  ASSERT_EQ(bitmap->Width(), width);
  ASSERT_EQ(bitmap->Height(), height);
  if (bits == 24) {
    ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) EXPECT_EQ(bitmap->Pixel(x, y), Colour(x, y)) << x << "," << y;
  } else {
    ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(bitmap->Palette()[0], (TRgb{128, 0, 0}));
    EXPECT_EQ(bitmap->Palette()[1], (TRgb{100, 200, 255}));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(bitmap->Pixel(x, y), bitmap->Palette()[Bit(x, y)]) << x << "," << y;
  }
}

TEST(ReadBmp, ReadsRowsInScreenOrder) {
  struct Case {
    int width, height, bits;
    bool topDown;
    std::uint32_t infoSize;
  };
  const Case cases[] = {
      {5, 3, 24, false, 40},  // 15 bytes per row, padded to 16
      {5, 3, 24, true, 40},
      {4, 2, 24, false, 124},
      {11, 4, 1, false, 40},  // 11 bits per row, padded to 4 bytes
      {11, 4, 1, true, 40},
      {33, 2, 1, false, 108},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.bits << " bit"
                                    << (c.topDown ? " top-down" : "") << " header " << c.infoSize);
    ExpectPicture(ReadBmp(MakeBmp(c.width, c.height, c.bits, c.topDown, c.infoSize)), c.width,
                  c.height, c.bits);
  }
}

// Each case changes one thing in a good file. The offsets are those MakeBmp writes, plus 30 for
// the compression and 46 for the number of palette colours, both of which it leaves at 0.
TEST(ReadBmp, RejectsMalformedFiles) {
  struct Case {
    const char* what;
    int bits;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"empty file", 24, [](Bytes& b) { b.clear(); }},
      {"file header only", 24, [](Bytes& b) { b.resize(14); }},
      {"not starting with BM", 24, [](Bytes& b) { b[1] = 'A'; }},
      {"pixels cut short", 24, [](Bytes& b) { b.pop_back(); }},
      {"zero width", 24, [](Bytes& b) { Put32(b, 18, 0); }},
      {"negative width", 24, [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-4)); }},
      {"huge width", 24, [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
      {"zero height", 24, [](Bytes& b) { Put32(b, 22, 0); }},
      {"most negative height", 24, [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
      {"huge height", 24, [](Bytes& b) { Put32(b, 22, 1000000); }},
      {"8 bits per pixel", 24, [](Bytes& b) { Put16(b, 28, 8); }},
      {"32 bits per pixel", 24, [](Bytes& b) { Put16(b, 28, 32); }},
      {"0 bits per pixel", 24, [](Bytes& b) { Put16(b, 28, 0); }},
      {"run-length compressed", 24, [](Bytes& b) { Put32(b, 30, 1); }},
      {"bit fields", 24, [](Bytes& b) { Put32(b, 30, 3); }},
      {"two planes", 24, [](Bytes& b) { Put16(b, 26, 2); }},
      {"old 12-byte header", 24, [](Bytes& b) { Put32(b, 14, 12); }},
      {"header larger than the file", 24, [](Bytes& b) { Put32(b, 14, 0xFFFFFFF0u); }},
      {"pixel offset past the end", 24,
       [](Bytes& b) { Put32(b, 10, static_cast<std::uint32_t>(b.size() + 1)); }},
      {"pixel offset near 4 GB", 24, [](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); }},
      {"pixel offset inside the header", 24, [](Bytes& b) { Put32(b, 10, 20); }},
      {"three palette colours", 1, [](Bytes& b) { Put32(b, 46, 3); }},
      {"palette over the pixels", 1, [](Bytes& b) { Put32(b, 10, 54); }},
  };
  for (const Case& c : cases) {
    Bytes file = MakeBmp(6, 4, c.bits);
    // Without this check a reader that refused everything would pass the test.
    ASSERT_TRUE(ReadBmp(file).has_value()) << c.what;  // the unspoilt file is fine
    c.spoil(file);
    EXPECT_FALSE(ReadBmp(file).has_value()) << c.what;
  }
}

// The cuts include those that lose only padding: a 7-pixel 24-bit row has 21 bytes of colour in
// 24, so the last three bytes of the file hold no pixel, yet a file without them must still be
// refused.
TEST(ReadBmp, RejectsEveryTruncation) {
  for (int bits : {1, 24}) {
    const Bytes file = MakeBmp(7, 5, bits);
    for (std::size_t size = 0; size < file.size(); ++size) {
      // A copy of exactly `size` bytes, so that reading past it is caught by the sanitizers.
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_FALSE(ReadBmp(cut).has_value()) << bits << " bit, " << size << " bytes";
    }
  }
}

// A picture kept in its file's bytes draws exactly what reading the file gives, clipped to the
// canvas and leaving the canvas's other pixels alone; a file that cannot be read draws nothing.
TEST(TBmpImage, DrawsWhatReadBmpReadsClippedToTheCanvas) {
  // No picture here contains this colour: Colour gives red 10 or more, and the palette reds are
  // 128 and 100. A pixel that still has it was not drawn.
  const TRgb marker{1, 2, 3};
  struct Case {
    int width, height, bits;
    bool topDown;
    int canvasWidth, canvasHeight;
  };
  // The canvases are larger than the picture, smaller in both directions, larger again, and
  // narrower at equal height, so each edge is tested with and without clipping.
  const Case cases[] = {
      {5, 3, 24, false, 8, 6}, {5, 3, 24, true, 3, 2}, {11, 4, 1, false, 12, 5},
      {11, 4, 1, true, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.bits << " bit on "
                                    << c.canvasWidth << "x" << c.canvasHeight);
    const Bytes file = MakeBmp(c.width, c.height, c.bits, c.topDown);
    const forms::TBmpImage picture(file);
    ASSERT_EQ(picture.Width(), c.width);
    ASSERT_EQ(picture.Height(), c.height);
    const std::optional<TBitmap> read = ReadBmp(file);
    TBitmap canvas(c.canvasWidth, c.canvasHeight);
    for (int y = 0; y < c.canvasHeight; ++y)
      for (int x = 0; x < c.canvasWidth; ++x) canvas.SetPixel(x, y, marker);
    picture.DrawOnto(canvas);
    for (int y = 0; y < c.canvasHeight; ++y)
      for (int x = 0; x < c.canvasWidth; ++x) {
        // The conditional reads the reference only inside the picture, so a larger canvas never
        // asks for a pixel the bitmap lacks.
        const bool inside = x < c.width && y < c.height;
        ASSERT_EQ(canvas.Pixel(x, y), inside ? read->Pixel(x, y) : marker) << x << "," << y;
      }
  }
  Bytes damaged = MakeBmp(5, 3, 24);
  // The byte dropped is only padding, since 15 bytes of colour fill a 16-byte row. The picture
  // must be refused whole, with size 0, and not drawn in part.
  damaged.resize(damaged.size() - 1);
  const forms::TBmpImage refused(damaged);
  EXPECT_EQ(refused.Width(), 0);
  EXPECT_EQ(refused.Height(), 0);
  TBitmap canvas(2, 2);
  // The top left pixel is enough to watch, because a 5 x 3 picture drawn at all would cover it.
  canvas.SetPixel(0, 0, marker);
  refused.DrawOnto(canvas);
  EXPECT_EQ(canvas.Pixel(0, 0), marker);
}

}  // namespace
