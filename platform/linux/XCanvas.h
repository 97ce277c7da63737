#pragma once
// Puts rectangles of a window's picture on the window, painted with cairo into memory the X
// server shares with us (MIT-SHM) and sent in one request per strip: a wipe step sends just its
// band, without any toolkit's paint cycle. Without shared memory (a display on another machine)
// the pixels travel in the request; on an unusual visual cairo's own X surface converts them.

#include <cairo.h>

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

  // Paints `area` (window pixels; `paint` draws in window coordinates, clipped to it) and puts
  // it on the window.
  void Put(const forms::TRect& area, const std::function<void(cairo_t*)>& paint);

 private:
  struct Shared;
  void PutThroughCairo(const forms::TRect& area, const std::function<void(cairo_t*)>& paint);

  _XDisplay* x_;
  XWindow window_;
  _XGC* gc_ = nullptr;
  bool direct_ = false;  // a visual whose pixels are cairo's xRGB words
  std::unique_ptr<Shared> shared_;
  std::unique_ptr<std::uint32_t[]> own_;
  std::uint32_t* pixels_ = nullptr;
  bool serverReading_ = false;  // a shared-memory put the server may not have read yet
};

}  // namespace linuxos
