/*
 * Decodes the built-in pictures and checks their format, size and pixels. A blob from the content
 * functions goes through ReadBmp where a test needs bitmap details such as pixel format or
 * palette, and through LoadGraphic where a page may be a JPEG or a bitmap. The tests share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/Content.h"
#include "forms/BmpFile.h"
#include "forms/JpegImage.h"

namespace {

using forms::TBitmap;
using forms::TPixelFormat;
using forms::TRgb;

TBitmap Filled(int width, int height, TRgb colour) {
  TBitmap canvas(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) canvas.SetPixel(x, y, colour);
  return canvas;
}

std::optional<TBitmap> Bmp(content::Blob blob) { return forms::ReadBmp(blob.Bytes()); }

void ExpectBmp(content::Blob blob, TPixelFormat format, int width, int height) {
  // A failed ASSERT leaves only this helper: the calling test runs on to its next check, but the
  // empty optional is not read here.
  const std::optional<TBitmap> bitmap = Bmp(blob);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(bitmap->PixelFormat(), format);
  EXPECT_EQ(bitmap->Width(), width);
  EXPECT_EQ(bitmap->Height(), height);
}

TEST(EmbeddedPictures, TitleCardIsAboutNineTenthsBlack) {
  const std::optional<TBitmap> title = Bmp(content::TitleCard());
  ASSERT_TRUE(title.has_value());
  ASSERT_EQ(title->PixelFormat(), TPixelFormat::pf24bit);
  ASSERT_EQ(title->Width(), 640);
  ASSERT_EQ(title->Height(), 480);
  // Each comparison adds 0 or 1, so of the 307200 pixels between 261120 and 291840 must be pure
  // black.
  int black = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) black += title->Pixel(x, y) == TRgb{0, 0, 0};
  const double share = black / (640.0 * 480.0);
  EXPECT_GE(share, 0.85);
  EXPECT_LE(share, 0.95);
}

TEST(EmbeddedPictures, EveryPageIsAFullPicture) {
  for (int page = 1; page <= 14; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const content::Blob blob = content::Page(page);
    // The size has to be checked before the first two bytes are read; FF D8 is the marker that
    // opens a JPEG stream.
    ASSERT_GE(blob.size, 2u);
    const bool jpegBytes = blob.data[0] == 0xFF && blob.data[1] == 0xD8;
    EXPECT_EQ(content::PageIsJpeg(page), jpegBytes);
    // Page 13 is the one bitmap among the fourteen.
    EXPECT_EQ(jpegBytes, page != 13);

    const std::unique_ptr<forms::TGraphic> picture = forms::LoadGraphic(blob.Bytes());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 640);
    EXPECT_EQ(picture->Height(), 480);
    if (!jpegBytes) ExpectBmp(blob, TPixelFormat::pf24bit, 640, 480);

    // Drawn over two different backgrounds, the results match only if every pixel was decoded.
    TBitmap overWhite = Filled(640, 480, TRgb{255, 255, 255});
    TBitmap overBlack = Filled(640, 480, TRgb{0, 0, 0});
    picture->DrawOnto(overWhite);
    picture->DrawOnto(overBlack);
    EXPECT_TRUE(overWhite.SameImage(overBlack));
  }
}

TEST(EmbeddedPictures, OnlyPagesOneToFourteenExist) {
  for (int page : {0, 15, -1}) {
    EXPECT_EQ(content::Page(page).size, 0u);
    EXPECT_FALSE(content::PageIsJpeg(page));
  }
}

TEST(EmbeddedPictures, BlackIsAOneBitBitmapWithEveryPixelBlack) {
  const std::optional<TBitmap> black = Bmp(content::Black());
  ASSERT_TRUE(black.has_value());
  ASSERT_EQ(black->PixelFormat(), TPixelFormat::pf1bit);
  ASSERT_EQ(black->Width(), 640);
  ASSERT_EQ(black->Height(), 480);
  EXPECT_EQ(black->Palette()[0], (TRgb{0, 0, 0}));
  EXPECT_EQ(black->Palette()[1], (TRgb{255, 255, 255}));
  // A row packs 640 pixels into 80 bytes, and a zero byte is eight pixels of index 0, which the
  // palette check above ties to black.
  for (int y = 0; y < 480; ++y)
    for (int byte = 0; byte < 640 / 8; ++byte)
      ASSERT_EQ(black->ScanLine(y)[byte], 0) << "row " << y << " byte " << byte;
}

TEST(EmbeddedPictures, AboutBoxPictureAndGlyphs) {
  ExpectBmp(content::ProgramPicture(), TPixelFormat::pf24bit, 81, 70);
  ExpectBmp(content::GlyphOk(), TPixelFormat::pf24bit, 36, 18);
  ExpectBmp(content::GlyphAbout(), TPixelFormat::pf24bit, 32, 16);
}

}  // namespace
