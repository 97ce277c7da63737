// The EXIF orientation reader. Input: a TIFF structure, as a PNG's eXIf chunk holds it.
//
// What must hold, for any bytes: the reader gives nothing or an orientation from 1 to 8, reads
// only the bytes it is given (the sanitizers watch), and finds the same behind a JPEG APP1
// segment's "Exif" mark as in the bare structure.

#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "story/Exif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so reading past its end is caught.
  const std::vector<std::uint8_t> tiff(data, data + size);
  const std::optional<int> orientation = story::TiffOrientation(tiff);
  FUZZ_CHECK(!orientation || (*orientation >= 1 && *orientation <= 8));

  std::vector<std::uint8_t> app1{'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  FUZZ_CHECK(story::App1Orientation(app1) == orientation);
  app1[4] = 1;  // any other mark is some other kind of segment
  FUZZ_CHECK(!story::App1Orientation(app1));
  return 0;
}
