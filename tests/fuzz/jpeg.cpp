// A JPEG drawn into a canvas: whatever the bytes, drawing stays inside the canvas and inside the
// picture's own area of it.

#include <span>

#include "Canvas.h"
#include "forms/JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const forms::TJpegImage picture(std::span(data, size));
  FUZZ_CHECK(picture.Width() >= 0 && picture.Height() >= 0);
  (void)fuzz::DrawChecked(picture);
  return 0;
}
