#include "forms/Graphic.h"

#include <algorithm>
#include <cstring>

namespace forms {

void TBitmapGraphic::DrawOnto(TBitmap& canvas) const {
  // Only a 1-bit picture needs a converted copy; a 24-bit one is copied straight from its rows.
  TBitmap converted;
  const TBitmap* source = &bitmap_;
  if (bitmap_.PixelFormat() != TPixelFormat::pf24bit) {
    converted = bitmap_;
    converted.SetPixelFormat(TPixelFormat::pf24bit);
    source = &converted;
  }
  const int rows = std::min(source->Height(), canvas.Height());
  const int bytes = 3 * std::min(source->Width(), canvas.Width());
  for (int y = 0; y < rows; ++y) std::memcpy(canvas.ScanLine(y), source->ScanLine(y), bytes);
}

}  // namespace forms
