#pragma once
// Puts rectangles of a window's picture on the window: painted with cairo (or copied by the
// caller) into a strip of memory and sent in one request per strip, so a wipe step sends just
// its band, without any toolkit's paint cycle. A small strip (a wipe's band) goes through memory
// shared with the server, one after the other along a ring, and the server is waited for only
// when the ring is full; a large one travels in the request, which leaves its memory free at
// once. Without shared memory (a display on another machine) every strip travels in its request;
// on an unusual visual cairo's own X surface converts the pixels.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "forms/Controls.h"
#include "platform/linux/x11/Session.h"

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
  struct Shared;
  void PutThroughCairo(const forms::TRect& area, const std::function<void(cairo_t*)>& paint);
  // Where a strip of `pixels` is painted, and whether it goes through shared memory.
  std::uint32_t* StripFor(int pixels, bool& shared);
  bool ServerShares();

  _XDisplay* x_;
  XWindow window_;
  _XGC* gc_ = nullptr;
  bool direct_ = false;  // a visual whose pixels are cairo's xRGB words
  std::unique_ptr<Shared> shared_;
  std::unique_ptr<std::uint32_t[]> own_;  // the strips' memory where nothing is shared
  int ringUsed_ = 0;  // pixels of the ring the server may still be reading
};

}  // namespace linuxos
