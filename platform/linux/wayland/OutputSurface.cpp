#include "platform/linux/wayland/OutputSurface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <stdexcept>

#include "platform/linux/Dispatch.h"
#include "platform/linux/Rects.h"
#include "ext-session-lock-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace linuxos {

namespace {
// Two buffers: one the compositor shows, one to draw the next change into.
constexpr std::size_t kBuffers = 2;

// The compositor's events arrive through libwayland's C code, which no error may unwind
// through: each handler reports its own.
const zwlr_layer_surface_v1_listener kLayer = {
    [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
      ReportingErrors([&] {
        static_cast<OutputSurface*>(data)->OnConfigure(serial, static_cast<int>(width),
                                                      static_cast<int>(height));
      });
    },
    // The output went away; the monitors' report that follows lets the surface go.
    [](void*, zwlr_layer_surface_v1*) {},
};

const ext_session_lock_surface_v1_listener kLockSurface = {
    [](void* data, ext_session_lock_surface_v1*, uint32_t serial, uint32_t width,
       uint32_t height) {
      ReportingErrors([&] {
        static_cast<OutputSurface*>(data)->OnConfigure(serial, static_cast<int>(width),
                                                       static_cast<int>(height));
      });
    },
};

const wl_buffer_listener kBuffer = {
    [](void* data, wl_buffer* buffer) {
      ReportingErrors([&] { static_cast<OutputSurface*>(data)->OnReleased(buffer); });
    },
};
}  // namespace

OutputSurface::OutputSurface(Connection& connection, wl_output* output, SurfaceInput input,
                             std::function<void(int, int)> configured)
    : connection_(connection), input_(std::move(input)), configured_(std::move(configured)) {
  surface_ = wl_compositor_create_surface(connection_.Compositor());
  connection_.Route(surface_, &input_);
  if (ext_session_lock_v1* lock = connection_.SessionLock()) {
    // The compositor sizes a lock surface to its output and gives it the keyboard itself.
    lockSurface_ = ext_session_lock_v1_get_lock_surface(lock, surface_, output);
    ext_session_lock_surface_v1_add_listener(lockSurface_, &kLockSurface, this);
    return;
  }
  layer_ = zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), surface_, output,
                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                 "tobble-screensaver");
  zwlr_layer_surface_v1_add_listener(layer_, &kLayer, this);
  // Anchored to every edge at size 0 x 0: the compositor gives it the whole output, and keeps
  // other surfaces from moving out of its way (no exclusive zone of ours, none of theirs).
  zwlr_layer_surface_v1_set_anchor(
      layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                  ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(layer_, 0, 0);
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 1);  // exclusive
  // The layer surface's first configure answers this commit; a lock surface's comes unasked.
  wl_surface_commit(surface_);
}

OutputSurface::~OutputSurface() {
  connection_.Unroute(surface_);
  DropBuffers();
  if (picture_) cairo_surface_destroy(picture_);
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  if (lockSurface_) ext_session_lock_surface_v1_destroy(lockSurface_);
  wl_surface_destroy(surface_);
  wl_display_flush(connection_.Display());
}

void OutputSurface::DropBuffers() {
  for (Buffer& b : buffers_) {
    wl_buffer_destroy(b.buffer);
    munmap(b.pixels, b.size);
  }
  buffers_.clear();
}

void OutputSurface::OnConfigure(uint32_t serial, int width, int height) {
  if (layer_)
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
  else
    ext_session_lock_surface_v1_ack_configure(lockSurface_, serial);
  if (width <= 0 || height <= 0) throw std::runtime_error("the compositor gave no output size");
  if (picture_ && width == width_ && height == height_) {
    wl_surface_commit(surface_);
    return;
  }
  DropBuffers();
  if (picture_) cairo_surface_destroy(picture_);
  width_ = width;
  height_ = height;
  picture_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  waiting_ = forms::TRect{};
  configured_(width, height);
  // Whatever was not drawn shows black.
  Show(forms::TRect{0, 0, width, height});
}

void OutputSurface::Draw(const forms::TRect& area, const std::function<void(cairo_t*)>& draw) {
  if (!picture_) return;
  const forms::TRect clipped = Intersection(area, forms::TRect{0, 0, width_, height_});
  if (clipped.Width <= 0 || clipped.Height <= 0) return;
  cairo_t* cr = cairo_create(picture_);
  cairo_rectangle(cr, clipped.Left, clipped.Top, clipped.Width, clipped.Height);
  cairo_clip(cr);
  draw(cr);
  cairo_destroy(cr);
  Show(clipped);
}

OutputSurface::Buffer* OutputSurface::FreeBuffer() {
  for (Buffer& b : buffers_)
    if (!b.busy) return &b;
  if (buffers_.size() == kBuffers) return nullptr;
  const int stride = cairo_image_surface_get_stride(picture_);
  Buffer b;
  b.size = static_cast<std::size_t>(stride) * height_;
  const int fd = memfd_create("tobble-screensaver", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(b.size)) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("no shared memory for the screen's picture");
  }
  b.pixels = mmap(nullptr, b.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (b.pixels == MAP_FAILED) {
    close(fd);
    throw std::runtime_error("no shared memory for the screen's picture");
  }
  wl_shm_pool* pool = wl_shm_create_pool(connection_.Shm(), fd, static_cast<int32_t>(b.size));
  // cairo's RGB24 is the compositor's XRGB8888: the picture's rows copy over as they are.
  b.buffer = wl_shm_pool_create_buffer(pool, 0, width_, height_, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(b.buffer, &kBuffer, this);
  b.stale = forms::TRect{0, 0, width_, height_};
  buffers_.push_back(b);
  return &buffers_.back();
}

void OutputSurface::Show(const forms::TRect& area) {
  for (Buffer& b : buffers_) b.stale = Union(b.stale, area);
  waiting_ = Union(waiting_, area);
  Buffer* b = FreeBuffer();
  if (!b) return;  // the compositor hands one back soon; the change goes out then
  cairo_surface_flush(picture_);
  const int stride = cairo_image_surface_get_stride(picture_);
  const unsigned char* from = cairo_image_surface_get_data(picture_);
  auto* to = static_cast<unsigned char*>(b->pixels);
  const forms::TRect& s = b->stale;
  for (int row = s.Top; row < s.Top + s.Height; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * stride + s.Left * 4;
    std::memcpy(to + at, from + at, static_cast<std::size_t>(s.Width) * 4);
  }
  b->stale = forms::TRect{};
  b->busy = true;
  wl_surface_attach(surface_, b->buffer, 0, 0);
  wl_surface_damage_buffer(surface_, waiting_.Left, waiting_.Top, waiting_.Width, waiting_.Height);
  wl_surface_commit(surface_);
  waiting_ = forms::TRect{};
}

void OutputSurface::OnReleased(wl_buffer* buffer) {
  for (Buffer& b : buffers_)
    if (b.buffer == buffer) b.busy = false;
  if (waiting_.Width > 0 && waiting_.Height > 0) Show(forms::TRect{});
}

}  // namespace linuxos
