// The BMP reader: a bitmap that reads has a sane size, converts to 24 bits keeping every pixel,
// and draws exactly itself into a canvas.

#include <span>

#include "Canvas.h"
#include "forms/BmpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<forms::TBitmap> bitmap = forms::ReadBmp(std::span(data, size));
  if (!bitmap) return 0;
  FUZZ_CHECK(bitmap->Width() > 0 && bitmap->Width() <= 32768);
  FUZZ_CHECK(bitmap->Height() > 0 && bitmap->Height() <= 32768);

  forms::TBitmap converted = *bitmap;
  converted.SetPixelFormat(forms::TPixelFormat::pf24bit);
  FUZZ_CHECK(converted.PixelFormat() == forms::TPixelFormat::pf24bit && converted.SameImage(*bitmap));

  const forms::TBitmap canvas = fuzz::DrawChecked(forms::TBitmapGraphic(*bitmap));
  for (int y = 0; y < std::min(bitmap->Height(), fuzz::kCanvasHeight); ++y)
    for (int x = 0; x < std::min(bitmap->Width(), fuzz::kCanvasWidth); ++x)
      FUZZ_CHECK(canvas.Pixel(x, y) == bitmap->Pixel(x, y));
  return 0;
}
