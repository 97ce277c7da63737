/*
 * Connects to the Wayland compositor, binds the interfaces the saver needs, and carries input and
 * output changes to the rest of the program. The constructor collects the globals and outputs by
 * waiting for the compositor, then attaches a GLib source that dispatches everything later. Each
 * listener gets the Connection as its data and forwards to an On method. Keys go to the catcher
 * when one is set, otherwise to the surface with the focus, looked up in routes_; pointer motion
 * is dropped while a catcher is set.
 */
#include "platform/linux/wayland/Connection.h"

#include <glib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string.h>

#include "platform/linux/Dispatch.h"
#include "platform/linux/EndWithWindow.h"
#include "platform/linux/Log.h"
#include "ext-session-lock-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace linuxos {

namespace {
[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "tobble-screensaver: %s\n", why);
  std::exit(EXIT_FAILURE);
}

// The data is the `this` given when the listener was added, so a Connection must stay at one
// address while it is connected.
Connection& Of(void* data) { return *static_cast<Connection*>(data); }

// The listeners below run inside libwayland's C code, which no error may unwind through: where
// the program's own code runs (input, an output that came or went), it reports its errors.
const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      Of(data).OnGlobal(registry, name, interface, version);
    },
    [](void* data, wl_registry*, uint32_t name) { Of(data).OnGlobalRemoved(name); },
};

// The entries follow the protocol's event order: geometry, mode, done, scale, name, description.
// Geometry is ignored because OnOutputDone places the outputs itself.
const wl_output_listener kOutput = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t) {},
    [](void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
      Of(data).OnOutputMode(output, flags, width, height);
    },
    [](void* data, wl_output* output) { Of(data).OnOutputDone(output); },
    [](void*, wl_output*, int32_t) {},
    // Names and descriptions come from version 4 on; we bind 3.
    nullptr,
    nullptr,
};

// The order is keymap, enter, leave, key, modifiers, repeat info. Leave does nothing, so the focus
// stays on the last surface entered until another enter or the loss of the keyboard.
const wl_keyboard_listener kKeyboard = {
    [](void* data, wl_keyboard*, uint32_t, int32_t fd, uint32_t size) {
      Of(data).OnKeymap(fd, size);
    },
    [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
      Of(data).OnKeyboardEnter(surface);
    },
    [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
      // Releases are dropped. With the repeat settings ignored as well, a key held down is
      // reported once.
      if (state == WL_KEYBOARD_KEY_STATE_PRESSED) Of(data).OnKey(key);
    },
    [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
       uint32_t group) { Of(data).OnModifiers(depressed, latched, locked, group); },
    [](void*, wl_keyboard*, int32_t, int32_t) {},
};

const wl_pointer_listener kPointer = {
    [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t, wl_fixed_t) {
      Of(data).OnPointerEnter(serial, surface);
    },
    [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
      // Positions arrive in 1/256 of a unit and lose their fraction here: 2688 is 10.5 and becomes
      // 10.
      Of(data).OnPointerMotion(wl_fixed_to_int(x), wl_fixed_to_int(y));
    },
    [](void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
    nullptr,  // version 8 on; we bind 5
};

const wl_seat_listener kSeat = {
    [](void* data, wl_seat*, uint32_t capabilities) { Of(data).OnCapabilities(capabilities); },
    [](void*, wl_seat*, const char*) {},
};

// The compositor's events join GLib's main context: read when the connection's socket has some,
// and whatever an earlier read queued dispatched (and our requests sent) before each wait.
struct DisplaySource {
  // Must stay first: GLib allocates the whole struct but hands out a GSource pointer, which the
  // callbacks cast back.
  GSource base;
  wl_display* display;
  gpointer fd;
};

// GLib calls these in order: prepare before it waits, check after, and dispatch when check says
// yes.
GSourceFuncs kDisplaySourceFuncs = {
    [](GSource* source, gint* timeout) -> gboolean {
      wl_display* display = reinterpret_cast<DisplaySource*>(source)->display;
      *timeout = -1;
      // Events already in the queue do not make the socket readable, so without this they would
      // lie there until the compositor sent something more. Requests left unflushed could likewise
      // leave both sides waiting.
      if (wl_display_dispatch_pending(display) < 0 || wl_display_flush(display) < 0) EndWithWindow();
      return FALSE;
    },
    [](GSource* source) -> gboolean {
      auto* s = reinterpret_cast<DisplaySource*>(source);
      // A hangup or error counts as ready too, so that dispatch runs, fails and notices the closed
      // connection.
      return (g_source_query_unix_fd(source, s->fd) & (G_IO_IN | G_IO_HUP | G_IO_ERR)) != 0;
    },
    [](GSource* source, GSourceFunc, gpointer) -> gboolean {
      // The compositor is gone: there is nothing left to cover.
      if (wl_display_dispatch(reinterpret_cast<DisplaySource*>(source)->display) < 0) {
        LogError("the Wayland compositor closed the connection");
        EndWithWindow();
      }
      return G_SOURCE_CONTINUE;
    },
    nullptr, nullptr, nullptr};
}  // namespace

Connection::Connection() : xkb_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
  display_ = wl_display_connect(nullptr);
  if (!display_) Fail("cannot connect to the Wayland compositor (WAYLAND_DISPLAY)");
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistry, this);
  // The globals, then the outputs' first descriptions.
  wl_display_roundtrip(display_);
  // The outputs are bound only while the first roundtrip delivers the globals, so their modes and
  // done events need a second one. With one alone, Outputs() could still be empty below.
  wl_display_roundtrip(display_);
  if (!compositor_ || !shm_)
    Fail("the Wayland compositor offers no surfaces or shared memory");
  if (!layerShell_)
    Fail("the Wayland compositor offers no overlay surfaces (wlr-layer-shell): the screen "
         "saver cannot cover the screen here");
  if (Outputs().empty()) Fail("the Wayland compositor shows no output");
  source_ = g_source_new(&kDisplaySourceFuncs, sizeof(DisplaySource));
  auto* source = reinterpret_cast<DisplaySource*>(source_);
  source->display = display_;
  // The returned tag is what check later uses to ask which conditions the socket met.
  source->fd = g_source_add_unix_fd(source_, wl_display_get_fd(display_), G_IO_IN);
  // The lock's prompt waits for its answer in a loop of its own, inside a key's handler.
  g_source_set_can_recurse(source_, TRUE);
  g_source_attach(source_, nullptr);
}

Connection::~Connection() {
  // The source goes first, so that the main loop cannot touch the display once it is disconnected.
  // Destroying detaches it; the unref gives up the reference from g_source_new.
  if (source_) {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  if (keys_) xkb_state_unref(keys_);
  xkb_context_unref(xkb_);
  // The compositor frees what the connection held when it closes.
  if (display_) wl_display_disconnect(display_);
}

void Connection::OnGlobal(wl_registry* registry, uint32_t name, const char* interface,
                          uint32_t version) {
  // Binds the lower of what the compositor offers and what this code handles: with a limit of 4,
  // an offer of 6 gives 4 and an offer of 3 gives 3. Raising a limit means filling in the listener
  // entries for the newer events first.
  const auto bind = [&](const wl_interface* type, uint32_t most) {
    return wl_registry_bind(registry, name, type, std::min(version, most));
  };
  if (!std::strcmp(interface, wl_compositor_interface.name)) {
    compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (!std::strcmp(interface, wl_shm_interface.name)) {
    shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name)) {
    layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
  } else if (!std::strcmp(interface, ext_session_lock_manager_v1_interface.name)) {
    lockManager_ = static_cast<ext_session_lock_manager_v1*>(
        bind(&ext_session_lock_manager_v1_interface, 1));
  } else if (!std::strcmp(interface, wl_seat_interface.name) && !seat_) {
    // Only the first seat is taken; later ones fall through unmatched.
    seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    wl_seat_add_listener(seat_, &kSeat, this);
  } else if (!std::strcmp(interface, wl_output_interface.name) && version >= 2) {
    // Version 1 outputs are passed over because they never send done, without which an output does
    // not become ready.
    auto output = std::make_unique<Output>();
    output->output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
    output->name = name;
    wl_output_add_listener(output->output, &kOutput, this);
    outputs_.push_back(std::move(output));
  }
}

// Called for every kind of global that goes, so a name that matches no output is ignored.
void Connection::OnGlobalRemoved(uint32_t name) {
  const auto gone = std::find_if(outputs_.begin(), outputs_.end(),
                                 [name](const auto& o) { return o->name == name; });
  if (gone == outputs_.end()) return;
  // The release request exists from version 3 on; for an older output only our own proxy can be
  // destroyed.
  if (wl_output_get_version((*gone)->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
    wl_output_release((*gone)->output);
  else
    wl_output_destroy((*gone)->output);
  // Erased before the callback, so that Outputs() no longer lists it there. Pointers to it from an
  // earlier Outputs() call are invalid from here on.
  outputs_.erase(gone);
  if (outputsChanged) ReportingErrors(outputsChanged);
}

void Connection::OnOutputMode(wl_output* output, uint32_t flags, int width, int height) {
  // A compositor may list every mode the output can do; only the current one gives its size.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  for (auto& o : outputs_)
    if (o->output == output) o->width = width, o->height = height;
}

// Places each output to the right of those before it, the first time it is fully described. If
// nextLeft_ is 1920 and the output is 1280 wide, it gets left 1920 and the next one gets 3200.
// Later done events are skipped, so a left edge once given never changes, and a removed output
// leaves its gap.
void Connection::OnOutputDone(wl_output* output) {
  for (auto& o : outputs_) {
    if (o->output != output || o->ready) continue;
    o->ready = true;
    o->left = nextLeft_;
    nextLeft_ += o->width;
    if (outputsChanged) ReportingErrors(outputsChanged);
  }
}

// Outputs still waiting for their first done are left out, as their size and place are not
// settled. The pointers are borrowed and hold until that output is removed.
std::vector<const Output*> Connection::Outputs() const {
  std::vector<const Output*> ready;
  for (const auto& o : outputs_)
    if (o->ready) ready.push_back(o.get());
  return ready;
}

void Connection::OnCapabilities(uint32_t capabilities) {
  // A seat without input devices gets a keyboard only while one is there (a virtual one, say),
  // and loses it again: each new one is taken up afresh.
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  if (keyboard && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
  } else if (!keyboard && keyboard_) {
    // The focus is cleared along with the device, since no enter event from it applies any more.
    wl_keyboard_release(keyboard_);
    keyboard_ = nullptr;
    keyFocus_ = nullptr;
  }
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (pointer && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointer, this);
  } else if (!pointer && pointer_) {
    wl_pointer_release(pointer_);
    pointer_ = nullptr;
    pointerFocus_ = nullptr;
  }
}

// The descriptor is ours to close, and the mapping outlives it. If mapping or compiling fails, the
// previous key state stays in use. A new state starts with no modifiers held, until OnModifiers
// brings them.
void Connection::OnKeymap(int fd, uint32_t size) {
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  xkb_keymap* keymap = xkb_keymap_new_from_string(xkb_, static_cast<const char*>(text),
                                                  XKB_KEYMAP_FORMAT_TEXT_V1,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (!keymap) return;
  if (keys_) xkb_state_unref(keys_);
  keys_ = xkb_state_new(keymap);
  // The state holds its own reference to the keymap, so only keys_ needs releasing later.
  xkb_keymap_unref(keymap);
}

void Connection::OnModifiers(uint32_t depressed, uint32_t latched, uint32_t locked,
                             uint32_t group) {
  // The compositor has already worked out the modifiers, so its masks are taken whole and key
  // presses are not fed to the state. The group goes in as the locked layout; the zeros are the
  // depressed and latched layouts.
  if (keys_) xkb_state_update_mask(keys_, depressed, latched, locked, 0, 0, group);
}

const SurfaceInput* Connection::RouteOf(wl_surface* surface) const {
  const auto it = routes_.find(surface);
  return it == routes_.end() ? nullptr : it->second;
}

void Connection::OnKey(uint32_t key) {
  // Before the first usable keymap there is nothing to translate a key with.
  if (!keys_) return;
  // Evdev numbers keys 8 below xkb.
  const xkb_keycode_t code = key + 8;
  if (catcher_) {
    char text[8] = {};
    int bytes = xkb_state_key_get_utf8(keys_, code, text, sizeof text);
    // The count leaves out the closing zero, so 7 bytes is the longest text that fits; 8 or more
    // means it was cut. The catcher is still called then, with the key's symbol and no text.
    if (bytes < 0 || bytes >= static_cast<int>(sizeof text)) bytes = 0;  // none, or too long
    // Called through a copy, so the function stays alive even if catcher_ is replaced or cleared
    // while it runs.
    const KeyCatcher catcher = catcher_;
    ReportingErrors([&] { catcher(xkb_state_key_get_one_sym(keys_, code), text, bytes); });
    // The text may be part of a password, so it does not stay on the stack.
    explicit_bzero(text, sizeof text);
    return;
  }
  // For example 'a' gives 97 and passes as it is, 'é' gives 233 and becomes '?', and Shift gives 0
  // and is dropped below.
  const uint32_t c = xkb_state_key_get_utf32(keys_, code);
  // As on X11: a character of one byte as it is, any other character as '?', a key that types
  // none (a modifier, an arrow) not at all.
  const unsigned character = c == 0 ? 0 : c < 0x80 ? c : '?';
  const SurfaceInput* input = RouteOf(keyFocus_);
  if (character && input && input->key) ReportingErrors([&] { input->key(character); });
}

// The compositor accepts a cursor only with the serial of the latest enter, and the image is
// undefined after each enter, so the serial is kept and the cursor applied again every time.
void Connection::OnPointerEnter(uint32_t serial, wl_surface* surface) {
  pointerFocus_ = surface;
  pointerSerial_ = serial;
  ApplyCursor();
}

void Connection::OnPointerMotion(int x, int y) {
  if (catcher_) return;
  const SurfaceInput* input = RouteOf(pointerFocus_);
  if (input && input->motion) ReportingErrors([&] { input->motion(x, y); });
}

// The wish is remembered, so if the pointer is not over one of the routed surfaces yet, the next
// enter carries it out.
void Connection::SetCursorHidden(bool hidden) {
  cursorHidden_ = hidden;
  ApplyCursor();
}

void Connection::ApplyCursor() {
  // Hidden: no cursor image at all. Showing it again would take a cursor image of our own; the
  // saver shows it again only as it ends, when its surfaces go.
  if (pointer_ && cursorHidden_ && RouteOf(pointerFocus_))
    wl_pointer_set_cursor(pointer_, pointerSerial_, nullptr, 0, 0);
}

}  // namespace linuxos
