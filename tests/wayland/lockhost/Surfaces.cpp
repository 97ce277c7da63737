// Surfaces, buffers and outputs: enough of a compositor to know what each output shows.
#include <wayland-server-protocol.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Host.h"

// Turns what clients attach and commit into a private pixel copy per surface, and from those
// copies works out what each output shows. A request changes pending state on its Surface; commit
// applies it, queues the frame callbacks on a shared timer and then hands over to the surface's
// role. The global host ties this to the seat, the shells and the control channel, which read
// surfaces and outputs through it. The display and event loop must exist before the globals are
// created, and the globals before a client commits.
Host host;

wl_listener* Listener::on(std::function<void()> fn) {
  call = std::move(fn);
  // raw is the first member of Listener, so the wl_listener pointer passed back is also the
  // address of its Listener.
  raw.notify = [](wl_listener* l, void*) { reinterpret_cast<Listener*>(l)->call(); };
  return &raw;
}

void Listener::unlink() {
  // A null next means the listener is not linked. Clearing the link after removal keeps that test
  // true, so unlinking twice does nothing.
  if (raw.link.next) {
    wl_list_remove(&raw.link);
    raw.link = {};
  }
}

uint32_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Frame callbacks are answered at 60 Hz, as a display would, so an animating client does not
// spin.
void Host::scheduleFrames() {
  // Updating an armed timer would restart its 16 ms, so steady commits could postpone the answers
  // forever. The flag lets later commits join the tick already due.
  if (dueFrames.empty() || frameTimerArmed) return;
  wl_event_source_timer_update(frameTimer, 16);
  frameTimerArmed = true;
}

static int answerFrames(void*) {
  // The list is taken out of host first because destroying a callback runs its destroy handler,
  // which erases from host.dueFrames and would disturb the loop.
  auto due = std::move(host.dueFrames);
  host.dueFrames.clear();
  host.frameTimerArmed = false;
  for (auto* callback : due) {
    wl_callback_send_done(callback, nowMs());
    wl_resource_destroy(callback);
  }
  return 0;
}

void addGlobal(const GlobalImpl& global, int version) {
  wl_global_create(host.display, global.interface, version, const_cast<GlobalImpl*>(&global),
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     // data is the address given to addGlobal, not a copy, so the GlobalImpl must
                     // live as long as the global.
                     auto& g = *static_cast<const GlobalImpl*>(data);
                     auto* r =
                         wl_resource_create(client, g.interface, static_cast<int>(version), id);
                     wl_resource_set_implementation(r, g.implementation, nullptr, nullptr);
                   });
}

// --- wl_region: accepted and ignored, nothing here depends on input or opaque regions --------

static const struct wl_region_interface regionImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
};

// --- wl_surface --------------------------------------------------------------------------------

static void copyBuffer(Surface& s, wl_resource* buffer) {
  // Null here means the buffer is not shared memory. The error is fatal to that client, and the
  // surface keeps its earlier picture.
  wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
  if (!shm) {
    wl_resource_post_error(s.resource, WL_DISPLAY_ERROR_INVALID_OBJECT, "only wl_shm buffers");
    return;
  }
  s.width = wl_shm_buffer_get_width(shm);
  s.height = wl_shm_buffer_get_height(shm);
  const int stride = wl_shm_buffer_get_stride(shm);
  const bool opaque = wl_shm_buffer_get_format(shm) == WL_SHM_FORMAT_XRGB8888;
  s.pixels.resize(static_cast<size_t>(s.width) * s.height);
  // Between begin and end, libwayland catches the fault raised when a client shrinks the memory
  // behind its buffer, so reading it does not kill the compositor.
  wl_shm_buffer_begin_access(shm);
  const auto* data = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
  // Rows are copied singly because the stride may exceed width * 4. With width 100 and stride 512,
  // row 2 is read from byte 1024 and stored from pixel 200.
  for (int y = 0; y < s.height; ++y)
    std::memcpy(&s.pixels[static_cast<size_t>(y) * s.width], data + static_cast<size_t>(y) * stride,
                static_cast<size_t>(s.width) * 4);
  wl_shm_buffer_end_access(shm);
  // XRGB leaves the top byte undefined; setting it to 0xff makes the stored pixels valid ARGB.
  if (opaque)
    for (auto& p : s.pixels) p |= 0xff000000u;
  s.hasBuffer = true;
}

static void commit(wl_client*, wl_resource* r) {
  Surface& s = *dataOf<Surface>(r);
  // Without a new attach the picture stays as it was; an attach of a null buffer takes it away.
  if (s.attached) {
    if (s.pendingBuffer) {
      copyBuffer(s, s.pendingBuffer);
      wl_buffer_send_release(s.pendingBuffer);
    } else {
      s.hasBuffer = false;
    }
    s.attached = false;
    s.pendingBuffer = nullptr;
    s.pendingBufferGone.unlink();
  }
  host.dueFrames.insert(host.dueFrames.end(), s.pendingFrames.begin(), s.pendingFrames.end());
  s.pendingFrames.clear();
  host.scheduleFrames();
  // The roles come last so that they see the buffer state this commit has just applied.
  if (s.lockRole) commitLockSurface(s);
  if (s.layerRole) commitLayerSurface(s);
}

static const struct wl_surface_interface surfaceImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
    [](wl_client*, wl_resource* r, wl_resource* buffer, int32_t, int32_t) {
      Surface& s = *dataOf<Surface>(r);
      // A second attach before a commit replaces the first. The listener has to leave the old
      // buffer's list before joining another, or both lists would be corrupted.
      s.pendingBufferGone.unlink();
      s.attached = true;
      s.pendingBuffer = buffer;
      if (buffer)
        wl_resource_add_destroy_listener(buffer, s.pendingBufferGone.on([&s] {
          // attached stays true, so if the buffer dies before the commit, that commit acts as if
          // null had been attached.
          s.pendingBuffer = nullptr;
          s.pendingBufferGone.unlink();
        }));
    },
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},  // damage
    [](wl_client* client, wl_resource* r, uint32_t id) {
      auto* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
      // A callback the client destroys itself leaves whichever list holds it.
      wl_resource_set_implementation(callback, nullptr, nullptr, [](wl_resource* cb) {
        erase(host.dueFrames, cb);
        for (auto* s : host.surfaces) erase(s->pendingFrames, cb);
      });
      dataOf<Surface>(r)->pendingFrames.push_back(callback);
    },
    [](wl_client*, wl_resource*, wl_resource*) {},  // set_opaque_region
    [](wl_client*, wl_resource*, wl_resource*) {},  // set_input_region
    commit,
    [](wl_client*, wl_resource*, int32_t) {},                             // set_buffer_transform
    [](wl_client*, wl_resource*, int32_t) {},                             // set_buffer_scale
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},  // damage_buffer
    [](wl_client*, wl_resource*, int32_t, int32_t) {},                    // offset
};

// Clearing entered matters because moving the focus later sends a leave event through
// entered->resource, which would be a dangling pointer once the surface is deleted.
void Host::forget(Surface* s) {
  for (auto* k : keyboards)
    if (k->entered == s) k->entered = nullptr;
  for (auto* p : pointers)
    if (p->entered == s) p->entered = nullptr;
  erase(surfaces, s);
}

static void destroySurface(wl_resource* r) {
  Surface* s = dataOf<Surface>(r);
  s->pendingBufferGone.unlink();
  // A role object can outlive its surface; the null pointer makes shownOn pass over it.
  if (s->lockRole) s->lockRole->surface = nullptr;
  if (s->layerRole) s->layerRole->surface = nullptr;
  host.forget(s);
  delete s;
}

static const struct wl_compositor_interface compositorImpl = {
    [](wl_client* client, wl_resource* r, uint32_t id) {
      auto* s = new Surface;
      s->resource =
          wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(r), id);
      wl_resource_set_implementation(s->resource, &surfaceImpl, s, destroySurface);
      host.surfaces.push_back(s);
    },
    [](wl_client* client, wl_resource* r, uint32_t id) {
      auto* region =
          wl_resource_create(client, &wl_region_interface, wl_resource_get_version(r), id);
      wl_resource_set_implementation(region, &regionImpl, nullptr, nullptr);
    },
};

// --- wl_output ---------------------------------------------------------------------------------

static const struct wl_output_interface outputImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
};

static void bindOutputResource(wl_client* client, void* data, uint32_t version, uint32_t id) {
  auto& o = *static_cast<Output*>(data);
  auto* r = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &outputImpl, &o, nullptr);
  // The physical size in millimetres assumes 96 dots per inch: 25.4 / 96 is 254 / 960. In whole
  // numbers, 1024x768 gives 270x203.
  wl_output_send_geometry(r, o.x, 0, o.width * 254 / 960, o.height * 254 / 960,
                          WL_OUTPUT_SUBPIXEL_UNKNOWN, "Tobble", "lockhost",
                          WL_OUTPUT_TRANSFORM_NORMAL);
  wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, o.width, o.height,
                      60000);
  // Events newer than the version the client bound must not be sent. done goes last, as it tells
  // the client the description is complete.
  if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(r, 1);
  if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
    wl_output_send_name(r, o.name.c_str());
    wl_output_send_description(r, ("test output " + o.name).c_str());
  }
  if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(r);
}

// Places the output right of the rightmost remaining one: after widths 1024 and 800 the next
// starts at 1824. The counter is not lowered on removal, so a name does not come back for a
// different output.
Output& Host::addOutput(int width, int height) {
  int x = 0;
  for (auto& o : outputs)
    if (!o.removed) x = std::max(x, o.x + o.width);
  auto& o = outputs.emplace_back();
  o.name = "OUT-" + std::to_string(++outputsMade);
  o.x = x;
  o.width = width;
  o.height = height;
  o.global = wl_global_create(host.display, &wl_output_interface, 4, &o, bindOutputResource);
  return o;
}

Output* Host::findOutput(const std::string& name) {
  for (auto& o : outputs)
    if (!o.removed && o.name == name) return &o;
  return nullptr;
}

Output* Host::firstOutput() {
  for (auto& o : outputs)
    if (!o.removed) return &o;
  return nullptr;
}

// The global is withdrawn but kept until the end, so that clients' wl_output objects stay valid.
bool Host::removeOutput(const std::string& name) {
  Output* o = findOutput(name);
  if (!o) return false;
  wl_global_remove(o->global);
  // Marked before the two calls below, so lookups already skip this output when its layer surfaces
  // are closed and the lock is checked again. The check is needed because this output may have
  // been the one still lacking a lock surface.
  o->removed = true;
  closeLayerSurfacesOn(*o);
  checkLocked();
  return true;
}

Surface* Host::shownOn(const Output& o) {
  // If the locking client died, locked is set and lock is null. The l->lock test then keeps a
  // surface without a lock from matching, so the output shows nothing rather than the layers
  // beneath.
  if (locked || lock) {
    for (auto* l : lockSurfaces)
      if (l->lock && l->lock == lock && l->output == &o && l->surface && l->surface->hasBuffer)
        return l->surface;
    return nullptr;
  }
  Surface* top = nullptr;
  uint32_t topLayer = 0;
  // Equal layers go to the later entry because of >=: for layers 2, 0, 2 the third surface wins.
  for (auto* l : layerSurfaces)
    if (l->output == &o && !l->closed && l->surface && l->surface->hasBuffer &&
        (!top || l->layer >= topLayer)) {
      top = l->surface;
      topLayer = l->layer;
    }
  return top;
}

void createCompositorGlobals() {
  static const GlobalImpl compositor{&wl_compositor_interface, &compositorImpl};
  // Version 5 matches surfaceImpl, whose last entry, offset, arrived with it. A higher number
  // would let clients send requests the table has no handler for.
  addGlobal(compositor, 5);
  wl_display_init_shm(host.display);
  // The timer starts disarmed; scheduleFrames sets it going when callbacks are waiting.
  host.frameTimer = wl_event_loop_add_timer(host.loop, answerFrames, nullptr);
}
