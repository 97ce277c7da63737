#include "platform/linux/XCanvas.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>

namespace linuxos {

namespace {
// A strip of at most this many pixels is painted and sent at a time: a wipe's band always fits,
// a whole screen goes in a few strips, and the buffer stays at 1 MiB.
constexpr int kStripPixels = 256 * 1024;
constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
}  // namespace

struct XCanvas::Shared {
  XShmSegmentInfo segment{};
};

XCanvas::XCanvas(Display* x, Window window) : x_(x), window_(window) {
  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(x_, window_, GCGraphicsExposures, &values);
  const int screen = DefaultScreen(x_);
  const Visual* visual = DefaultVisual(x_, screen);
  const int depth = DefaultDepth(x_, screen);
  direct_ = visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
            visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
            visual->blue_mask == 0xFF;
  if (!direct_) return;
  // Shared memory only where the server reads our byte order, which a local server does.
  if (XShmQueryExtension(x_) && ImageByteOrder(x_) == kHostByteOrder) {
    auto shared = std::make_unique<Shared>();
    XShmSegmentInfo& segment = shared->segment;
    segment.shmid = shmget(IPC_PRIVATE, kStripPixels * sizeof(std::uint32_t), IPC_CREAT | 0600);
    if (segment.shmid >= 0) {
      segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
      segment.readOnly = True;
      bool attached = false;
      if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
        XErrorTrap trap(x_);
        XShmAttach(x_, &segment);
        attached = trap.Pop() == 0;
      }
      // Marked for removal now: the kernel frees it once both sides let go, even after a crash.
      shmctl(segment.shmid, IPC_RMID, nullptr);
      if (attached) {
        pixels_ = reinterpret_cast<std::uint32_t*>(segment.shmaddr);
        shared_ = std::move(shared);
      } else if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
        shmdt(segment.shmaddr);
      }
    }
  }
  if (!pixels_) {
    own_ = std::make_unique<std::uint32_t[]>(kStripPixels);
    pixels_ = own_.get();
  }
}

XCanvas::~XCanvas() {
  if (shared_) {
    XShmDetach(x_, &shared_->segment);
    XSync(x_, False);
    shmdt(shared_->segment.shmaddr);
  }
  XFreeGC(x_, gc_);
}

void XCanvas::Put(const forms::TRect& area, const std::function<void(cairo_t*)>& paint) {
  if (area.Width <= 0 || area.Height <= 0) return;
  if (!direct_) {
    PutThroughCairo(area, paint);
    return;
  }
  const int screen = DefaultScreen(x_);
  const int rows = std::max(1, kStripPixels / area.Width);
  const int width = std::min(area.Width, kStripPixels);
  for (int top = area.Top; top < area.Top + area.Height; top += rows) {
    const int height = std::min(rows, area.Top + area.Height - top);
    // The server may still be reading the buffer for the strip before.
    if (serverReading_) XSync(x_, False);
    serverReading_ = false;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_),
                                            CAIRO_FORMAT_RGB24, width, height, width * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -area.Left, -top);
    cairo_rectangle(cr, area.Left, top, width, height);
    cairo_clip(cr);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    char* data = reinterpret_cast<char*>(pixels_);
    XImage* image =
        shared_ ? XShmCreateImage(x_, DefaultVisual(x_, screen), DefaultDepth(x_, screen), ZPixmap,
                                  data, &shared_->segment, width, height)
                : XCreateImage(x_, DefaultVisual(x_, screen), DefaultDepth(x_, screen), ZPixmap, 0,
                               data, width, height, 32, width * 4);
    if (!image) return;
    image->byte_order = kHostByteOrder;
    if (shared_) {
      XShmPutImage(x_, window_, gc_, image, 0, 0, area.Left, top, width, height, False);
      serverReading_ = true;
    } else {
      XPutImage(x_, window_, gc_, image, 0, 0, area.Left, top, width, height);
    }
    image->data = nullptr;  // ours, not the image's
    XDestroyImage(image);
  }
  XFlush(x_);
}

void XCanvas::PutThroughCairo(const forms::TRect& area,
                              const std::function<void(cairo_t*)>& paint) {
  const int screen = DefaultScreen(x_);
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
  XFlush(x_);
}

}  // namespace linuxos
