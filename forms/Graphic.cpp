#include "forms/Graphic.h"

#include <algorithm>
#include <cstring>

namespace forms {

void TBitmapGraphic::DrawOnto(TBitmap& canvas) const {
  TBitmap source = bitmap_;
  source.SetPixelFormat(TPixelFormat::pf24bit);
  const int rows = std::min(source.Height(), canvas.Height());
  const int bytes = 3 * std::min(source.Width(), canvas.Width());
  for (int y = 0; y < rows; ++y) std::memcpy(canvas.ScanLine(y), source.ScanLine(y), bytes);
}

}  // namespace forms
