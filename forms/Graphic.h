#pragma once
// A picture that can be drawn onto a bitmap at its own size: a bitmap, or a compressed JPEG
// that is decoded each time it is drawn.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "forms/Bitmap.h"

namespace forms {

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Draws the picture with its top-left corner at (0, 0) of `canvas` (a 24-bit bitmap), at its
  // own size; what falls outside `canvas` is clipped, what `canvas` has beyond it is left alone.
  virtual void DrawOnto(TBitmap& canvas) const = 0;
};

// A graphic that is a bitmap. The wipes write into its rows, so it is reachable for change.
class TBitmapGraphic final : public TGraphic {
 public:
  explicit TBitmapGraphic(TBitmap bitmap) : bitmap_(std::move(bitmap)) {}
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  void DrawOnto(TBitmap& canvas) const override;
  TBitmap& Bitmap() { return bitmap_; }
  const TBitmap& Bitmap() const { return bitmap_; }

 private:
  TBitmap bitmap_;
};

}  // namespace forms
