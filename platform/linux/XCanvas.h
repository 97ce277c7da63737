#pragma once
// Puts rectangles of a window's picture on the window: painted with cairo into a strip of
// memory and sent in one request per strip, so a wipe step sends just its band, without any
// toolkit's paint cycle. The request carries the pixels, which leaves the strip free again at
// once: no round trip to the server per step, as memory shared with the server would need. On an
// unusual visual cairo's own X surface converts the pixels.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "forms/Controls.h"
#include "platform/linux/Session.h"

struct _XGC;  // Xlib's graphics context

namespace linuxos {

class XCanvas {
 public:
  XCanvas(_XDisplay* x, XWindow window);
  ~XCanvas();
  XCanvas(const XCanvas&) = delete;
  XCanvas& operator=(const XCanvas&) = delete;

  // Writes rows `top` .. `top + rows` of an area (counted from its top) as xRGB words.
  using RowWriter = std::function<void(int top, int rows, std::uint32_t* out)>;
  // Paints `area` (window pixels; `paint` draws in window coordinates, clipped to it) and puts
  // it on the window. `rows`, when given, writes the pixels instead where the screen takes
  // cairo's pixels as they are.
  void Put(const forms::TRect& area, const std::function<void(cairo_t*)>& paint,
           const RowWriter& rows = {});
  // Fills `area` with one pixel value on the server: only the rectangle travels.
  void Fill(const forms::TRect& area, unsigned long pixel);

 private:
  void PutThroughCairo(const forms::TRect& area, const std::function<void(cairo_t*)>& paint);
  std::uint32_t* Strip(int pixels);

  _XDisplay* x_;
  XWindow window_;
  _XGC* gc_ = nullptr;
  bool direct_ = false;  // a visual whose pixels are cairo's xRGB words
  // Grown to the largest strip painted so far: a wipe's band needs a few pages.
  std::unique_ptr<std::uint32_t[]> strip_;
  int stripPixels_ = 0;
};

}  // namespace linuxos
