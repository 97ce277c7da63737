/*
 * Checks that an orientation from 1 to 8 is read from a TIFF block in either byte order, and that
 * malformed blocks give no value. The Tiff helper builds the blocks, except where the header or
 * the entry count itself must be bad. The same blocks are read bare and again behind the Exif
 * mark.
 */
#include "story/Exif.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/ExifBytes.h"

namespace {
using testsupport::App1;
using testsupport::Tiff;
using testsupport::TiffEntry;
using Bytes = std::vector<std::uint8_t>;

// Takes the bytes by value, so the block passed in stays whole for the other cases.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(Exif, ReadsTheOrientationOfGoodBlocksAndNothingFromBadOnes) {
  const TiffEntry make{0x010F, 2, 4, 0x006D6143};  // "Cam", the camera's maker
  // The block has 26 bytes: the header in 0 to 7, the entry count in 8 and 9, the entry in 10 to
  // 21, then the next directory's offset. A cut at 18 keeps the tag, type and count but loses the
  // value; a cut at 9 halves the entry count.
  const Bytes turned = Tiff({{.value = 6}});
  struct Case {
    const char* what;
    Bytes tiff;
    std::optional<int> orientation;
  } cases[] = {
      {"little-endian", turned, 6},
      {"big-endian", Tiff({{.value = 8}}, true), 8},
      {"after other tags", Tiff({make, {.value = 3}}), 3},
      {"every value from 1 to 8 (here 1)", Tiff({{.value = 1}}), 1},
      {"no orientation tag", Tiff({make}), std::nullopt},
      {"value 0", Tiff({{.value = 0}}), std::nullopt},
      {"value 9", Tiff({{.value = 9}}), std::nullopt},
      {"a LONG, not a SHORT", Tiff({{.type = 4, .value = 6}}), std::nullopt},
      {"two values", Tiff({{.count = 2, .value = 6}}), std::nullopt},
      {"cut inside the entry", Cut(turned, 18), std::nullopt},
      {"cut inside the entry count", Cut(turned, 9), std::nullopt},
      {"header only", Cut(turned, 8), std::nullopt},
      {"no byte order", Bytes{'X', 'X', '*', 0, 8, 0, 0, 0}, std::nullopt},
      {"directory past the end", Bytes{'I', 'I', '*', 0, 0xF0, 0xFF, 0xFF, 0xFF}, std::nullopt},
      {"more entries than bytes", Bytes{'I', 'I', '*', 0, 8, 0, 0, 0, 0xFF, 0xFF, 1, 2},
       std::nullopt},
      {"empty", Bytes{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(story::TiffOrientation(c.tiff), c.orientation) << c.what;
    EXPECT_EQ(story::App1Orientation(App1(c.tiff)), c.orientation) << c.what << " in APP1";
  }
}

// The first two inputs carry a whole block with orientation 6, so an answer would mean the mark
// had not been checked.
TEST(Exif, TakesOnlyExifApp1Segments) {
  const Bytes turned = Tiff({{.value = 6}});
  Bytes xmp(std::begin("http://ns.adobe.com/xap/1.0/"), std::end("http://ns.adobe.com/xap/1.0/"));
  xmp.insert(xmp.end(), turned.begin(), turned.end());
  EXPECT_EQ(story::App1Orientation(xmp), std::nullopt);
  EXPECT_EQ(story::App1Orientation(turned), std::nullopt) << "the bare structure, no mark";
  // Five bytes end inside the six-byte mark.
  EXPECT_EQ(story::App1Orientation(Cut(App1(turned), 5)), std::nullopt);
}

}  // namespace
