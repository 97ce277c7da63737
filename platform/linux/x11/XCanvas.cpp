#include "platform/linux/x11/XCanvas.h"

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
// The strips' memory: a wipe's band always fits many times, a whole picture goes in a few
// strips, and the memory stays at 256 KiB.
constexpr int kStripPixels = 64 * 1024;
// A strip this small (a wipe's band) goes through the ring of shared memory.
constexpr int kSharedStripPixels = kStripPixels / 8;
constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
}  // namespace

struct XCanvas::Shared {
  XShmSegmentInfo segment{};
  bool asked = false;  // whether the server was asked to attach it
  bool attached = false;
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
  // The strips live in shared memory from the start; the server is asked to attach it only when
  // the first small strip comes, which keeps those round trips away from the first frame. It
  // must read our byte order, which a server on this machine does.
  if (ImageByteOrder(x_) == kHostByteOrder) {
    auto shared = std::make_unique<Shared>();
    XShmSegmentInfo& segment = shared->segment;
    segment.shmid = shmget(IPC_PRIVATE, kStripPixels * sizeof(std::uint32_t), IPC_CREAT | 0600);
    if (segment.shmid >= 0) {
      segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
      segment.readOnly = True;
      // Marked for removal at once: the kernel frees it once both sides have let go, even after
      // a crash, and still lets the server attach it meanwhile.
      shmctl(segment.shmid, IPC_RMID, nullptr);
      if (segment.shmaddr != reinterpret_cast<char*>(-1)) shared_ = std::move(shared);
    }
  }
  if (!shared_) own_ = std::make_unique_for_overwrite<std::uint32_t[]>(kStripPixels);
}

XCanvas::~XCanvas() {
  if (shared_) {
    if (shared_->attached) {
      XShmDetach(x_, &shared_->segment);
      XSync(x_, False);
    }
    shmdt(shared_->segment.shmaddr);
  }
  XFreeGC(x_, gc_);
}

bool XCanvas::ServerShares() {
  if (!shared_) return false;
  if (!shared_->asked) {
    shared_->asked = true;
    if (XShmQueryExtension(x_)) {
      XErrorTrap trap(x_);
      XShmAttach(x_, &shared_->segment);
      shared_->attached = trap.Pop() == 0;
    }
  }
  return shared_->attached;
}

std::uint32_t* XCanvas::StripFor(int pixels, bool& shared) {
  shared = false;
  if (!shared_) return own_.get();
  shared = pixels <= kSharedStripPixels && ServerShares();
  // The server may still be reading strips sent before through the part of the ring needed.
  if (ringUsed_ > 0 && (!shared || ringUsed_ + pixels > kStripPixels)) {
    XSync(x_, False);
    ringUsed_ = 0;
  }
  std::uint32_t* strip = reinterpret_cast<std::uint32_t*>(shared_->segment.shmaddr);
  if (!shared) return strip;
  strip += ringUsed_;
  ringUsed_ += pixels;
  return strip;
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
  Visual* visual = DefaultVisual(x_, screen);
  const int depth = DefaultDepth(x_, screen);
  const int width = std::min(area.Width, kStripPixels);
  const int stripRows = std::clamp(kStripPixels / width, 1, area.Height);
  for (int top = area.Top; top < area.Top + area.Height; top += stripRows) {
    const int height = std::min(stripRows, area.Top + area.Height - top);
    bool shared = false;
    std::uint32_t* pixels = StripFor(width * height, shared);
    if (rows) {
      rows(top - area.Top, height, pixels);
    } else {
      cairo_surface_t* surface =
          cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                              CAIRO_FORMAT_RGB24, width, height, width * 4);
      cairo_t* cr = cairo_create(surface);
      cairo_translate(cr, -area.Left, -top);
      cairo_rectangle(cr, area.Left, top, width, height);
      cairo_clip(cr);
      paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      cairo_surface_destroy(surface);
    }
    char* data = reinterpret_cast<char*>(pixels);
    XImage* image =
        shared ? XShmCreateImage(x_, visual, depth, ZPixmap, data, &shared_->segment, width, height)
               : XCreateImage(x_, visual, depth, ZPixmap, 0, data, width, height, 32, width * 4);
    if (!image) return;
    image->byte_order = kHostByteOrder;  // Xlib converts for a server of the other order
    if (shared)
      XShmPutImage(x_, window_, gc_, image, 0, 0, area.Left, top, width, height, False);
    else
      XPutImage(x_, window_, gc_, image, 0, 0, area.Left, top, width, height);
    image->data = nullptr;  // ours, not the image's
    XDestroyImage(image);
  }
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
}

}  // namespace linuxos
