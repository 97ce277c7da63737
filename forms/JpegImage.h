#pragma once
// A JPEG picture kept compressed and decoded each time it is drawn, so holding thirteen pages
// costs only their compressed bytes.

#include <memory>
#include <optional>
#include <span>

#include "forms/Graphic.h"

namespace forms {

class TJpegImage final : public TGraphic {
 public:
  // Keeps a view of `data`, not a copy: the bytes must outlive the image (the program's
  // embedded pictures live as long as it does). The header is read when the size is first
  // asked for, so a page not shown yet is not even touched. A picture whose header cannot be
  // read has size 0 x 0 and draws nothing.
  explicit TJpegImage(std::span<const unsigned char> data) : data_(data) {}

  int Width() const override { return Size().width; }
  int Height() const override { return Size().height; }
  // Decodes straight into the canvas rows. A damaged picture draws what could be decoded of it.
  void DrawOnto(TBitmap& canvas) const override;

 private:
  struct Dimensions {
    int width = 0, height = 0;
  };
  const Dimensions& Size() const;

  std::span<const unsigned char> data_;
  mutable std::optional<Dimensions> size_;
};

// A picture from the bytes of a BMP or JPEG file, told apart by their first bytes; nullptr when
// the bytes are neither or cannot be read. A JPEG keeps viewing `data` (see TJpegImage).
std::unique_ptr<TGraphic> LoadGraphic(std::span<const unsigned char> data);

}  // namespace forms
