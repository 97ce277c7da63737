#include "platform/linux/Photos.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "posix/FileTestSupport.h"
#include "support/ExifBytes.h"
#include "support/PhotoFiles.h"

namespace {
using platform::DecodedPhoto;
using platform::PhotoFit;
using posixfs::testsupport::ReadBytes;
using posixfs::testsupport::TempDir;
using posixfs::testsupport::WriteBytes;
using Status = DecodedPhoto::Status;
using testsupport::Picture;

constexpr forms::TRgb kRed{220, 30, 30}, kGreen{30, 200, 40}, kBlue{30, 40, 210},
    kWhite{240, 240, 240}, kBlack{0, 0, 0};

// Four quarters of different colours: a picture whose every turn and mirror looks different.
Picture Quarters(int width, int height, forms::TRgb topLeft, forms::TRgb topRight,
                 forms::TRgb bottomLeft, forms::TRgb bottomRight) {
  return [=](int x, int y) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft);
  };
}

// Within JPEG's error of the colour.
::testing::AssertionResult Near(const DecodedPhoto& photo, int x, int y, forms::TRgb want) {
  const forms::TRgb got = photo.bitmap.Pixel(x, y);
  const auto off = [](int a, int b) { return std::abs(a - b) > 40; };
  if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(got.r) << ","
                                         << int(got.g) << "," << int(got.b) << ", not "
                                         << int(want.r) << "," << int(want.g) << "," << int(want.b);
  return ::testing::AssertionSuccess();
}

class Photos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    // A phone camera's 12 megapixels, upright quarters; and the same size with bands of 550
    // pixels down its left (red) and right (blue) sides.
    testsupport::WriteJpeg(Large(), 4000, 3000, Quarters(4000, 3000, kRed, kGreen, kBlue, kWhite));
    testsupport::WriteJpeg(Banded(), 4000, 3000, [](int x, int) {
      return x < 550 ? kRed : x >= 3450 ? kBlue : kGreen;
    });
  }
  static void TearDownTestSuite() { delete folder_; }
  static std::string Large() { return *folder_ / "large.jpg"; }
  static std::string Banded() { return *folder_ / "banded.jpg"; }
  std::string Path(const std::string& name) const { return *folder_ / name; }

  DecodedPhoto Decode(const std::string& path, int width, int height,
                      PhotoFit fit = PhotoFit::Fit) {
    return photos_.DecodePhoto(path, width, height, fit);
  }
  // The same photo as a program carries it: its file's bytes in memory.
  DecodedPhoto DecodeBytes(const std::string& bytes, const std::string& name, int width,
                           int height, PhotoFit fit = PhotoFit::Fit) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return photos_.DecodePhotoBytes({data, bytes.size()}, name, width, height, fit);
  }

 private:
  static TempDir* folder_;
  linuxos::Photos photos_;
};
TempDir* Photos::folder_ = nullptr;

// The file stores each picture turned or mirrored as its orientation says; shown, every one is
// red, green over blue, white. The stored colours are worked out by hand from the EXIF meanings.
TEST_F(Photos, TurnsEveryOrientationUpright) {
  struct Case {
    int orientation;
    forms::TRgb topLeft, topRight, bottomLeft, bottomRight;  // as stored
  } cases[] = {
      {1, kRed, kGreen, kBlue, kWhite},  {2, kGreen, kRed, kWhite, kBlue},
      {3, kWhite, kBlue, kGreen, kRed},  {4, kBlue, kWhite, kRed, kGreen},
      {5, kRed, kBlue, kGreen, kWhite},  {6, kGreen, kWhite, kRed, kBlue},
      {7, kWhite, kGreen, kBlue, kRed},  {8, kBlue, kRed, kWhite, kGreen},
  };
  for (const Case& c : cases) {
    for (const bool png : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (png ? " PNG" : " JPEG"));
      // Shown 96 x 64; stored a quarter turned for 5 to 8.
      const bool turned = c.orientation >= 5;
      const int width = turned ? 64 : 96, height = turned ? 96 : 64;
      const Picture stored = Quarters(width, height, c.topLeft, c.topRight, c.bottomLeft,
                                      c.bottomRight);
      const std::vector<std::uint8_t> tiff = testsupport::Tiff({{.value = std::uint32_t(c.orientation)}});
      const std::string path = Path(png ? "turned.png" : "turned.jpg");
      if (png)
        testsupport::WritePng(path, width, height, stored, tiff);
      else
        testsupport::WriteJpeg(path, width, height, stored, testsupport::App1(tiff));

      const DecodedPhoto photo = Decode(path, 48, 32);
      ASSERT_EQ(photo.status, Status::Ok) << photo.message;
      EXPECT_EQ(photo.area, (forms::TRect{0, 0, 48, 32}));
      EXPECT_TRUE(Near(photo, 4, 4, kRed));
      EXPECT_TRUE(Near(photo, 43, 4, kGreen));
      EXPECT_TRUE(Near(photo, 4, 27, kBlue));
      EXPECT_TRUE(Near(photo, 43, 27, kWhite));
    }
  }
}

// The photo whole, its proportions kept within a pixel, centred on black; the decoder's own
// reduction is the largest that still leaves a source pixel for each pixel shown.
TEST_F(Photos, FitsWithoutDistortionOnBlack) {
  const Picture tall = Quarters(300, 900, kRed, kGreen, kBlue, kWhite);
  testsupport::WritePng(Path("tall.png"), 300, 900, tall);
  testsupport::WritePng(Path("interlaced.png"), 300, 900, tall, {}, true);
  struct Case {
    std::string path;
    int boxWidth, boxHeight;
    forms::TRect area;
    int reduction;
  } cases[] = {
      {Large(), 640, 480, {0, 0, 640, 480}, 4},
      {Large(), 800, 480, {80, 0, 640, 480}, 4},
      {Large(), 1920, 1080, {240, 0, 1440, 1080}, 2},
      {Large(), 400, 300, {0, 0, 400, 300}, 8},
      {Large(), 640, 1000, {0, 260, 640, 480}, 4},
      {Path("tall.png"), 640, 480, {240, 0, 160, 480}, 1},
      {Path("tall.png"), 100, 600, {0, 150, 100, 300}, 1},
      {Path("interlaced.png"), 640, 480, {240, 0, 160, 480}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " in " + std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight));
    const DecodedPhoto photo = Decode(c.path, c.boxWidth, c.boxHeight);
    ASSERT_EQ(photo.status, Status::Ok) << photo.message;
    ASSERT_EQ(photo.bitmap.Width(), c.boxWidth);
    ASSERT_EQ(photo.bitmap.Height(), c.boxHeight);
    EXPECT_EQ(photo.area, c.area);
    EXPECT_EQ(photo.reduction, c.reduction);
    const forms::TRect& a = c.area;
    // The quarters meet in the middle of the area and reach its edges.
    EXPECT_TRUE(Near(photo, a.Left, a.Top, kRed));
    EXPECT_TRUE(Near(photo, a.Left + a.Width - 1, a.Top, kGreen));
    EXPECT_TRUE(Near(photo, a.Left, a.Top + a.Height - 1, kBlue));
    EXPECT_TRUE(Near(photo, a.Left + a.Width - 1, a.Top + a.Height - 1, kWhite));
    EXPECT_TRUE(Near(photo, a.Left + a.Width / 2 - 3, a.Top + a.Height / 2 - 3, kRed));
    EXPECT_TRUE(Near(photo, a.Left + a.Width / 2 + 2, a.Top + a.Height / 2 + 2, kWhite));
    // Black beside or above and below it.
    if (a.Left > 0) {
      EXPECT_EQ(photo.bitmap.Pixel(a.Left - 1, a.Top), kBlack);
      EXPECT_EQ(photo.bitmap.Pixel(a.Left + a.Width, a.Top + a.Height - 1), kBlack);
    }
    if (a.Top > 0) {
      EXPECT_EQ(photo.bitmap.Pixel(a.Left, a.Top - 1), kBlack);
      EXPECT_EQ(photo.bitmap.Pixel(a.Left + a.Width - 1, a.Top + a.Height), kBlack);
    }
  }
}

// 4000 x 3000 shown 640 x 480 fills a 480 x 480 box with 80 pixels cut from each side: of the
// 88-pixel bands, 8 are left on each side.
TEST_F(Photos, FillCutsTheOverflowEvenlyFromBothSides) {
  const DecodedPhoto photo = Decode(Banded(), 480, 480, PhotoFit::Fill);
  ASSERT_EQ(photo.status, Status::Ok) << photo.message;
  EXPECT_EQ(photo.area, (forms::TRect{0, 0, 480, 480}));
  EXPECT_EQ(photo.reduction, 4);
  for (int y : {0, 240, 479}) {
    EXPECT_TRUE(Near(photo, 3, y, kRed));
    EXPECT_TRUE(Near(photo, 12, y, kGreen));
    EXPECT_TRUE(Near(photo, 467, y, kGreen));
    EXPECT_TRUE(Near(photo, 476, y, kBlue));
  }
}

// Shown 400 x 300 with 150-pixel bands left (red) and right (blue), stored turned a quarter left
// (orientation 6): the bands lie along the stored picture's bottom and top. Filling a tall box
// cuts the shown sides, not the stored ones.
TEST_F(Photos, FillCutsTheShownSidesOfATurnedPhoto) {
  testsupport::WriteJpeg(
      Path("turned-bands.jpg"), 300, 400,
      [](int, int y) { return y < 150 ? kBlue : y >= 250 ? kRed : kGreen; },
      testsupport::App1(testsupport::Tiff({{.value = 6}})));
  const DecodedPhoto photo = Decode(Path("turned-bands.jpg"), 64, 96, PhotoFit::Fill);
  ASSERT_EQ(photo.status, Status::Ok) << photo.message;
  // Shown 128 x 96: 32 pixels cut from each side leave 16 of each 48-pixel band.
  for (int y : {2, 48, 93}) {
    EXPECT_TRUE(Near(photo, 5, y, kRed));
    EXPECT_TRUE(Near(photo, 19, y, kGreen));
    EXPECT_TRUE(Near(photo, 45, y, kGreen));
    EXPECT_TRUE(Near(photo, 59, y, kBlue));
  }
}

// A PNG's header with its size replaced, and its checksum made to match.
std::string WithPngSize(std::string png, std::uint32_t width, std::uint32_t height) {
  const std::size_t ihdr = 12;  // after the signature and the chunk's length
  for (int i = 0; i < 4; ++i) {
    png[ihdr + 4 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[ihdr + 8 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(png.data() + ihdr), 4 + 13));
  for (int i = 0; i < 4; ++i) png[ihdr + 17 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// A JPEG's frame header with its size replaced.
std::string WithJpegSize(std::string jpeg, std::uint16_t width, std::uint16_t height) {
  const std::size_t frame = jpeg.find("\xFF\xC0");
  if (frame == std::string::npos) throw std::runtime_error("no baseline frame header");
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width);
  return jpeg;
}

// Each refusal is a status with a message naming the file, never a crash; a header claiming more
// than 300 megapixels is refused before anything is decoded (just under the limit, the same
// header gets as far as the data, which does not match it).
TEST_F(Photos, RefusesWhatItCannotShow) {
  const Picture grey = [](int, int) { return forms::TRgb{128, 128, 128}; };
  testsupport::WriteJpeg(Path("small.jpg"), 64, 48, grey);
  testsupport::WritePng(Path("small.png"), 64, 48, grey);
  const std::string jpeg = ReadBytes(Path("small.jpg")), png = ReadBytes(Path("small.png"));
  struct Case {
    const char* name;
    std::string bytes;
    Status status;
  } cases[] = {
      {"notes.txt", "these are not the photos you are looking for\n", Status::NotAPicture},
      {"empty.jpg", "", Status::NotAPicture},
      {"half.jpg", jpeg.substr(0, jpeg.size() / 2), Status::Damaged},
      {"header-only.jpg", jpeg.substr(0, 200), Status::Damaged},
      {"half.png", png.substr(0, png.size() / 2), Status::Damaged},
      {"huge.jpg", WithJpegSize(jpeg, 20000, 20000), Status::TooLarge},
      {"huge.png", WithPngSize(png, 20000, 20000), Status::TooLarge},
      {"wide.png", WithPngSize(png, 3'000'001, 100), Status::TooLarge},
      {"just-under.jpg", WithJpegSize(jpeg, 17320, 17320), Status::Damaged},
      {"just-under.png", WithPngSize(png, 17320, 17320), Status::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), c.bytes);
    const DecodedPhoto photo = Decode(Path(c.name), 64, 48);
    EXPECT_EQ(photo.status, c.status) << photo.message;
    EXPECT_TRUE(photo.message.starts_with(Path(c.name) + ": ")) << photo.message;
    const DecodedPhoto held = DecodeBytes(c.bytes, c.name, 64, 48);
    EXPECT_EQ(held.status, c.status) << held.message;
    EXPECT_TRUE(held.message.starts_with(std::string(c.name) + ": ")) << held.message;
  }
  const DecodedPhoto missing = Decode(Path("gone.jpg"), 64, 48);
  EXPECT_EQ(missing.status, Status::Unreadable);
  EXPECT_EQ(missing.message, Path("gone.jpg") + ": No such file or directory");
  EXPECT_EQ(Decode(Path("small.jpg"), 64, 48).status, Status::Ok);
}

// A photo the program carries decodes from its bytes exactly as from its file: turned upright,
// reduced while it decodes, cut to fill.
TEST_F(Photos, DecodesAPhotoHeldInMemoryAsItsFile) {
  testsupport::WritePng(Path("turned.png"), 90, 60, Quarters(90, 60, kRed, kGreen, kBlue, kWhite));
  for (const std::string& path : {Large(), Path("turned.png")}) {
    SCOPED_TRACE(path);
    for (const PhotoFit fit : {PhotoFit::Fit, PhotoFit::Fill}) {
      const DecodedPhoto file = Decode(path, 640, 480, fit);
      const DecodedPhoto held = DecodeBytes(ReadBytes(path), "photo01.jpg", 640, 480, fit);
      ASSERT_EQ(held.status, Status::Ok) << held.message;
      EXPECT_EQ(held.area, file.area);
      EXPECT_EQ(held.reduction, file.reduction);
      EXPECT_TRUE(held.bitmap.SameImage(file.bitmap));
    }
  }
}

}  // namespace
