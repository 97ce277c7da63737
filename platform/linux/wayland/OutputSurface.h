#pragma once
// One surface over a whole output, above everything, taking the keyboard, and drawn on
// shared-memory buffers. While the program holds the session lock it is that lock's surface on
// the output, which the compositor shows only once the session is locked, and keeps locked if
// we go; otherwise an overlay surface of the layer shell. A picture of the surface is kept in our
// own memory, and each change goes to a buffer the compositor is not reading, which then takes
// the parts it missed since it was last shown.

#include <cairo.h>

#include <functional>
#include <vector>

#include "forms/Controls.h"
#include "platform/linux/wayland/Connection.h"

struct wl_buffer;
struct zwlr_layer_surface_v1;
struct ext_session_lock_surface_v1;

namespace linuxos {

class OutputSurface {
 public:
  // `configured` runs when the compositor gives the surface its size (again): the picture is
  // black until drawn, and shows once drawn.
  OutputSurface(Connection& connection, wl_output* output, SurfaceInput input,
               std::function<void(int width, int height)> configured);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  bool Configured() const { return picture_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Draws `area` of the picture (surface pixels, clipped to it) and shows it.
  void Draw(const forms::TRect& area, const std::function<void(cairo_t*)>& draw);

  void OnConfigure(std::uint32_t serial, int width, int height);
  void OnReleased(wl_buffer* buffer);

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t size = 0;
    bool busy = false;          // the compositor reads it
    forms::TRect stale;         // what changed in the picture since it was last filled
  };
  void Show(const forms::TRect& area);
  Buffer* FreeBuffer();
  void DropBuffers();

  Connection& connection_;
  SurfaceInput input_;
  std::function<void(int, int)> configured_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  ext_session_lock_surface_v1* lockSurface_ = nullptr;
  int width_ = 0, height_ = 0;
  cairo_surface_t* picture_ = nullptr;
  std::vector<Buffer> buffers_;
  forms::TRect waiting_;  // changed while every buffer was busy
};

}  // namespace linuxos
