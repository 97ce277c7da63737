#pragma once
// A JPEG picture kept compressed and decoded each time it is drawn, so holding thirteen pages
// costs only their compressed bytes.

#include <memory>
#include <span>

#include "forms/Graphic.h"

namespace forms {

class TJpegImage final : public TGraphic {
 public:
  // Keeps a view of `data`, not a copy: the bytes must outlive the image (the program's
  // embedded pictures live as long as it does). A picture whose header cannot be read has
  // size 0 x 0 and draws nothing.
  explicit TJpegImage(std::span<const unsigned char> data);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Decodes straight into the canvas rows. A damaged picture draws what could be decoded of it.
  void DrawOnto(TBitmap& canvas) const override;

 private:
  std::span<const unsigned char> data_;
  int width_ = 0;
  int height_ = 0;
};

// A picture from the bytes of a BMP or JPEG file, told apart by their first bytes; nullptr when
// the bytes are neither or cannot be read. A JPEG keeps viewing `data` (see TJpegImage).
std::unique_ptr<TGraphic> LoadGraphic(std::span<const unsigned char> data);

}  // namespace forms
