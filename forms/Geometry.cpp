/*
 * Works out, in whole pixels, which part of a glyph or a control a painter should use. The glyph
 * functions split a strip into square images. The picture functions place a picture in its control
 * and map a picture area onto control pixels through that same placement.
 */
#include "forms/Geometry.h"

#include <algorithm>

namespace forms {

namespace {
constexpr int kMaxGlyphImages = 4;

bool HasPicture(const TImage& image) {
  return image.Picture && image.Picture->Width() > 0 && image.Picture->Height() > 0;
}

// C++ division drops towards zero, so an inexact negative quotient needs one less: FloorDiv(-3, 2)
// is -2.
long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }
}  // namespace

int GlyphImageCount(int width, int height) {
  // A 64 x 16 glyph holds 4 images; 80 x 16 would hold 5 and counts as one. The result is at least
  // 1, so GlyphImageRect can divide by it.
  if (width <= 0 || height <= 0 || width % height != 0) return 1;
  const int count = width / height;
  return count <= kMaxGlyphImages ? count : 1;
}

TRect GlyphImageRect(int width, int height, bool enabled) {
  const int count = GlyphImageCount(width, height);
  const int imageWidth = width / count;
  const int image = !enabled && count > 1 ? 1 : 0;
  return TRect{image * imageWidth, 0, imageWidth, height};
}

TRect PictureRect(const TImage& image) {
  if (!HasPicture(image)) return TRect{};
  if (image.Stretch) return TRect{0, 0, image.Width(), image.Height()};
  const int pw = image.Picture->Width(), ph = image.Picture->Height();
  if (!image.Center) return TRect{0, 0, pw, ph};
  // A picture larger than the control gets a negative offset: 140 wide in 100 starts at -20.
  return TRect{(image.Width() - pw) / 2, (image.Height() - ph) / 2, pw, ph};
}

TRect PictureAreaRect(const TImage& image, const TRect& area) {
  const int w = image.Width(), h = image.Height();
  if (!HasPicture(image)) return TRect{0, 0, w, h};
  const long long pw = image.Picture->Width(), ph = image.Picture->Height();
  const TRect dest = PictureRect(image);
  const long long dw = dest.Width, dh = dest.Height;
  const long long left = area.Left, top = area.Top;
  const long long right = left + area.Width, bottom = top + area.Height;
  // Picture pixels to control pixels, rounded outwards, so that a scaled band is covered whole.
  const long long x1 = dest.Left + FloorDiv(left * dw, pw) - 1;
  const long long y1 = dest.Top + FloorDiv(top * dh, ph) - 1;
  const long long x2 = dest.Left + CeilDiv(right * dw, pw) + 1;
  const long long y2 = dest.Top + CeilDiv(bottom * dh, ph) + 1;
  auto cut = [](long long v, int size) {
    return static_cast<int>(std::clamp<long long>(v, 0, size));
  };
  const int cx1 = cut(x1, w), cy1 = cut(y1, h), cx2 = cut(x2, w), cy2 = cut(y2, h);
  if (cx2 <= cx1 || cy2 <= cy1) return TRect{};
  return TRect{cx1, cy1, cx2 - cx1, cy2 - cy1};
}

}  // namespace forms
