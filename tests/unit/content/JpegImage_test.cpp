#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "forms/JpegImage.h"

namespace {

using forms::TBitmap;
using forms::TJpegImage;
using forms::TRgb;
using Bytes = std::vector<unsigned char>;

constexpr int kWidth = 48, kHeight = 32, kBlock = 16;
// Blocks of 16 x 16 pixels, three across and two down.
const TRgb kBlocks[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                            {{255, 255, 255}, {0, 0, 0}, {255, 255, 0}}};
constexpr TRgb kUntouched{7, 77, 177};

// A baseline JPEG of the block picture, made with the library the program decodes with.
Bytes MakeJpeg() {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(3 * kWidth);
  while (info.next_scanline < kHeight) {
    for (int x = 0; x < kWidth; ++x) {
      const TRgb c = kBlocks[info.next_scanline / kBlock][x / kBlock];
      row[3 * x] = c.r;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.b;
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  Bytes file(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return file;
}

// Where the compressed image data begins: just after the start-of-scan marker.
std::size_t ImageDataStart(const Bytes& jpeg) {
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2;
  return jpeg.size();
}

TBitmap Filled(int width, int height, TRgb colour) {
  TBitmap canvas(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) canvas.SetPixel(x, y, colour);
  return canvas;
}

bool Near(TRgb a, TRgb b) {
  auto close = [](int p, int q) { return std::abs(p - q) <= 12; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

// The picture decoded onto a canvas of exactly its size.
TBitmap Reference(const Bytes& jpeg) {
  TBitmap canvas = Filled(kWidth, kHeight, kUntouched);
  TJpegImage(jpeg).DrawOnto(canvas);
  return canvas;
}

TEST(JpegImage, ReadsItsSizeAndDecodesInScreenColours) {
  const Bytes jpeg = MakeJpeg();
  const TJpegImage image(jpeg);
  EXPECT_EQ(image.Width(), kWidth);
  EXPECT_EQ(image.Height(), kHeight);
  const TBitmap drawn = Reference(jpeg);
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 3; ++bx) {
      const TRgb centre = drawn.Pixel(bx * kBlock + kBlock / 2, by * kBlock + kBlock / 2);
      const TRgb want = kBlocks[by][bx];
      EXPECT_TRUE(Near(centre, want))
          << "block " << bx << "," << by << ": got " << int(centre.r) << " " << int(centre.g)
          << " " << int(centre.b);
    }
}

TEST(JpegImage, DrawsAtTheTopLeftClippedToTheCanvas) {
  const Bytes jpeg = MakeJpeg();
  const TBitmap reference = Reference(jpeg);
  const TJpegImage image(jpeg);
  struct Size {
    int width, height;
  };
  // Larger, smaller, and mixed canvases; odd widths give rows with padding at their ends.
  const Size canvases[] = {{60, 40}, {49, 33}, {30, 20}, {47, 31}, {60, 10}, {30, 40}, {1, 1}};
  for (const Size& size : canvases) {
    SCOPED_TRACE(testing::Message() << "canvas " << size.width << "x" << size.height);
    TBitmap canvas = Filled(size.width, size.height, kUntouched);
    image.DrawOnto(canvas);
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        const bool covered = x < kWidth && y < kHeight;
        const TRgb want = covered ? reference.Pixel(x, y) : kUntouched;
        ASSERT_EQ(canvas.Pixel(x, y), want) << x << "," << y;
      }
  }
}

TEST(JpegImage, BytesThatAreNoJpegDrawNothing) {
  const Bytes notJpeg = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  for (const Bytes& bytes : {notJpeg, Bytes{}, Bytes{0xFF, 0xD8}}) {
    const TJpegImage image(bytes);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    TBitmap canvas = Filled(8, 8, kUntouched);
    image.DrawOnto(canvas);
    EXPECT_TRUE(canvas.SameImage(Filled(8, 8, kUntouched)));
  }
}

TEST(JpegImage, DamagedPicturesDrawWhatTheyCanAndNeverCrash) {
  const Bytes jpeg = MakeJpeg();
  const TBitmap reference = Reference(jpeg);

  // Without its end marker the whole picture is still there.
  {
    const Bytes cut(jpeg.begin(), jpeg.end() - 2);
    TBitmap canvas = Filled(kWidth, kHeight, kUntouched);
    TJpegImage(cut).DrawOnto(canvas);
    EXPECT_TRUE(canvas.SameImage(reference));
  }
  // Cut three quarters into the image data, the first band of rows decodes as before (but for
  // its last row, whose colour is smoothed with the band below).
  {
    const std::size_t scan = ImageDataStart(jpeg);
    ASSERT_LT(scan, jpeg.size());
    const std::size_t size = scan + (jpeg.size() - scan) * 3 / 4;
    const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(size));
    TBitmap canvas = Filled(kWidth, kHeight, kUntouched);
    TJpegImage(cut).DrawOnto(canvas);
    for (int y = 0; y < kBlock - 1; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(canvas.Pixel(x, y), reference.Pixel(x, y)) << x << "," << y;
  }
  // Every cut and every spoilt byte: each copy is exactly as long as the data, so reading past
  // it is caught by the sanitizers.
  for (std::size_t size = 0; size < jpeg.size(); ++size) {
    const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(size));
    TBitmap canvas = Filled(kWidth, kHeight, kUntouched);
    TJpegImage(cut).DrawOnto(canvas);
  }
  for (std::size_t at = 0; at < jpeg.size(); ++at) {
    Bytes spoilt = jpeg;
    spoilt[at] ^= 0xA5;
    TBitmap canvas = Filled(kWidth + 5, kHeight - 3, kUntouched);
    const TJpegImage image(spoilt);
    image.DrawOnto(canvas);
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = std::max(image.Width(), 0); x < canvas.Width(); ++x)
        ASSERT_EQ(canvas.Pixel(x, y), kUntouched) << "byte " << at << " pixel " << x << "," << y;
  }
}

TEST(LoadGraphic, ChoosesTheDecoderByTheFirstBytes) {
  const Bytes jpeg = MakeJpeg();
  const std::unique_ptr<forms::TGraphic> fromJpeg = forms::LoadGraphic(jpeg);
  ASSERT_NE(fromJpeg, nullptr);
  EXPECT_NE(dynamic_cast<TJpegImage*>(fromJpeg.get()), nullptr);
  EXPECT_EQ(fromJpeg->Width(), kWidth);

  // The smallest valid BMP: one black 24-bit pixel.
  Bytes bmp(58, 0);
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1;
  bmp[28] = 24;
  const std::unique_ptr<forms::TGraphic> fromBmp = forms::LoadGraphic(bmp);
  ASSERT_NE(fromBmp, nullptr);
  EXPECT_NE(dynamic_cast<forms::TBitmapGraphic*>(fromBmp.get()), nullptr);
  EXPECT_EQ(fromBmp->Width(), 1);

  Bytes brokenBmp = bmp;
  brokenBmp[28] = 8;
  const Bytes brokenJpeg(jpeg.begin(), jpeg.begin() + 4);
  for (const Bytes& bytes : {brokenBmp, brokenJpeg, Bytes{'G', 'I', 'F', '8'}, Bytes{}})
    EXPECT_EQ(forms::LoadGraphic(bytes), nullptr);
}

}  // namespace
