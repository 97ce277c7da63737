/*
 * Sends an area of the window in horizontal strips that share one reusable buffer, each filled by
 * a row writer or by cairo and then put with XPutImage. The constructor settles whether the screen
 * takes those pixels unconverted; if not, Put passes the area to a cairo X surface and the row
 * writer goes unused. The display connection must outlive the canvas, as the destructor frees the
 * graphics context on it.
 */
#include "platform/linux/XCanvas.h"

#include <algorithm>
#include <bit>

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

namespace linuxos {

namespace {
// A strip holds at most this many pixels: a wipe's band always fits, a whole picture goes in a
// few strips, and the buffer stays at 256 KiB.
constexpr int kStripPixels = 64 * 1024;
constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
}  // namespace

XCanvas::XCanvas(Display* x, Window window) : x_(x), window_(window) {
  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(x_, window_, GCGraphicsExposures, &values);
  const int screen = DefaultScreen(x_);
  const Visual* visual = DefaultVisual(x_, screen);
  const int depth = DefaultDepth(x_, screen);
  // The masks must match cairo's RGB24 words exactly: 0xFF8000 then means red 255, green 128, blue
  // 0 to both sides. A 16-bit screen, or one with red and blue swapped, takes the slower path.
  direct_ = visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
            visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
            visual->blue_mask == 0xFF;
}

XCanvas::~XCanvas() { XFreeGC(x_, gc_); }

// Growing drops the old contents and leaves the new ones uninitialised, so whoever fills the strip
// must write each pixel it sends.
std::uint32_t* XCanvas::Strip(int pixels) {
  if (pixels > stripPixels_) {
    strip_ = std::make_unique_for_overwrite<std::uint32_t[]>(pixels);
    stripPixels_ = pixels;
  }
  return strip_.get();
}

void XCanvas::Fill(const forms::TRect& area, unsigned long pixel) {
  if (area.Width <= 0 || area.Height <= 0) return;
  XSetForeground(x_, gc_, pixel);
  XFillRectangle(x_, window_, gc_, area.Left, area.Top, area.Width, area.Height);
}

void XCanvas::Put(const forms::TRect& area, const std::function<void(cairo_t*)>& paint,
                  const RowWriter& rows) {
  if (area.Width <= 0 || area.Height <= 0) return;
  if (!direct_) {
    PutThroughCairo(area, paint);
    return;
  }
  const int screen = DefaultScreen(x_);
  const int width = std::min(area.Width, kStripPixels);
  // A width of 1920 gives 65536 / 1920 = 34 rows a strip, so 1080 rows go out in 32 strips, the
  // last of 26 rows. The size check above keeps the division and the clamp's upper bound valid.
  const int stripRows = std::clamp(kStripPixels / width, 1, area.Height);
  std::uint32_t* pixels = Strip(width * stripRows);
  for (int top = area.Top; top < area.Top + area.Height; top += stripRows) {
    const int height = std::min(stripRows, area.Top + area.Height - top);
    if (rows) {
      rows(top - area.Top, height, pixels);
    } else {
      cairo_surface_t* surface =
          cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                              CAIRO_FORMAT_RGB24, width, height, width * 4);
      cairo_t* cr = cairo_create(surface);
      // Moves window point (area.Left, top) to the strip's first pixel, so `paint` can use window
      // coordinates in each strip.
      cairo_translate(cr, -area.Left, -top);
      cairo_rectangle(cr, area.Left, top, width, height);
      cairo_clip(cr);
      paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      cairo_surface_destroy(surface);
    }
    XImage* image = XCreateImage(x_, DefaultVisual(x_, screen), DefaultDepth(x_, screen), ZPixmap,
                                 0, reinterpret_cast<char*>(pixels), width, height, 32, width * 4);
    if (!image) return;
    image->byte_order = kHostByteOrder;  // Xlib converts for a server of the other order
    XPutImage(x_, window_, gc_, image, 0, 0, area.Left, top, width, height);
    image->data = nullptr;  // ours, not the image's
    XDestroyImage(image);
  }
}

void XCanvas::PutThroughCairo(const forms::TRect& area,
                              const std::function<void(cairo_t*)>& paint) {
  const int screen = DefaultScreen(x_);
  // The surface starts at the window's origin, so it must reach the area's far edges: Left 100 and
  // Width 50 need a width of 150.
  cairo_surface_t* surface =
      cairo_xlib_surface_create(x_, window_, DefaultVisual(x_, screen), area.Left + area.Width,
                                area.Top + area.Height);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, area.Left, area.Top, area.Width, area.Height);
  cairo_clip(cr);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

}  // namespace linuxos
