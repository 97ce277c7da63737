// One seat with a keyboard and a pointer: the keymap is the default xkb one, keys are typed and
// the pointer moved on the test's demand. Touch can be asked for but never touches.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-server-protocol.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "Host.h"

// The entries follow the order of the protocol's requests; a keyboard has release alone.
// Destroying the resource runs the handler set in getKeyboard, which removes the record.
static const struct wl_keyboard_interface keyboardImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
};
static const struct wl_pointer_interface pointerImpl = {
    [](wl_client*, wl_resource*, uint32_t, wl_resource*, int32_t, int32_t) {},  // set_cursor
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
};
static const struct wl_touch_interface touchImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
};

// The keymap goes to each keyboard through a memfd of its own.
static void sendKeymap(wl_resource* keyboard) {
  // The size counts the closing NUL, because clients parse the mapped text as a C string.
  const size_t size = host.keymapText.size() + 1;
  int fd = memfd_create("lockhost-keymap", MFD_CLOEXEC);
  // A short write counts as a failure too, since a cut keymap would not compile at the client.
  if (fd < 0 || write(fd, host.keymapText.c_str(), size) != static_cast<ssize_t>(size)) {
    if (fd >= 0) close(fd);
    wl_resource_post_no_memory(keyboard);
    return;
  }
  wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                          static_cast<uint32_t>(size));
  // Sending duplicates the descriptor, so the host's own copy is closed here.
  close(fd);
}

// A keyboard or pointer of the seat's, in the host's list for its kind while its client keeps it.
template <typename Device, std::vector<Device*> Host::*list>
static Device* addDevice(wl_client* client, wl_resource* seat, uint32_t id,
                         const wl_interface* interface, const void* implementation) {
  auto* d = new Device{wl_resource_create(client, interface, wl_resource_get_version(seat), id)};
  wl_resource_set_implementation(d->resource, implementation, d, [](wl_resource* r) {
    auto* d = dataOf<Device>(r);
    erase(host.*list, d);
    delete d;
  });
  (host.*list).push_back(d);
  return d;
}

static void getKeyboard(wl_client* client, wl_resource* seat, uint32_t id) {
  auto* k = addDevice<Keyboard, &Host::keyboards>(client, seat, id, &wl_keyboard_interface,
                                                  &keyboardImpl);
  sendKeymap(k->resource);
  // No repeat: a test's key is pressed once.
  if (wl_resource_get_version(k->resource) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
    wl_keyboard_send_repeat_info(k->resource, 0, 0);
}

static void getPointer(wl_client* client, wl_resource* seat, uint32_t id) {
  addDevice<Pointer, &Host::pointers>(client, seat, id, &wl_pointer_interface, &pointerImpl);
}

static const struct wl_seat_interface seatImpl = {
    getPointer,
    getKeyboard,
    [](wl_client* client, wl_resource* seat, uint32_t id) {
      auto* r = wl_resource_create(client, &wl_touch_interface, wl_resource_get_version(seat), id);
      wl_resource_set_implementation(r, &touchImpl, nullptr, nullptr);
    },
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
};

void createSeatGlobal() {
  host.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  host.keymap = xkb_keymap_new_from_names(host.xkb, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!host.keymap) throw std::runtime_error("no default xkb keymap");
  char* text = xkb_keymap_get_as_string(host.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  host.keymapText = text;
  free(text);
  wl_global_create(host.display, &wl_seat_interface, 7, nullptr,
                   [](wl_client* client, void*, uint32_t version, uint32_t id) {
                     auto* r = wl_resource_create(client, &wl_seat_interface,
                                                  static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &seatImpl, nullptr, nullptr);
                     wl_seat_send_capabilities(
                         r, WL_SEAT_CAPABILITY_KEYBOARD | WL_SEAT_CAPABILITY_POINTER);
                     if (version >= WL_SEAT_NAME_SINCE_VERSION) wl_seat_send_name(r, "seat0");
                   });
}

// --- focus ---------------------------------------------------------------------------------------

// Moves the focus of a kind of device (keyboards or pointers) to `focus`: each device that had
// another surface is told it left, each of the focused client's that had not this one is told it
// entered. Answers the focused client's devices.
template <typename Device, typename Enter, typename Leave>
static std::vector<Device*> moveFocus(const std::vector<Device*>& devices, Surface* focus,
                                      Enter enter, Leave leave) {
  std::vector<Device*> result;
  wl_client* client = wl_resource_get_client(focus->resource);
  for (auto* d : devices) {
    if (d->entered && d->entered != focus) {
      leave(d, wl_display_next_serial(host.display));
      d->entered = nullptr;
    }
    if (wl_resource_get_client(d->resource) != client) continue;
    if (!d->entered) {
      d->entered = focus;
      enter(d, wl_display_next_serial(host.display));
    }
    result.push_back(d);
  }
  return result;
}

// --- typing ------------------------------------------------------------------------------------

struct KeyPress {
  xkb_keycode_t keycode;
  bool shift;
};

// The first key that gives the keysym at the first layout's level 1 or 2 (shifted).
static std::optional<KeyPress> findKey(xkb_keysym_t keysym) {
  // Both ends of the keycode range count, and each key is tried plain before shifted. With a US
  // layout, a capital A is found on keycode 38 at level 1 and gives {38, true}.
  for (xkb_keycode_t code = xkb_keymap_min_keycode(host.keymap);
       code <= xkb_keymap_max_keycode(host.keymap); ++code)
    for (xkb_level_index_t level = 0; level < 2; ++level) {
      const xkb_keysym_t* syms = nullptr;
      int count = xkb_keymap_key_get_syms_by_level(host.keymap, code, 0, level, &syms);
      // Levels with no keysym or with several are passed over, so syms[0] is read only when there
      // is exactly one.
      if (count == 1 && syms[0] == keysym) return KeyPress{code, level == 1};
    }
  return std::nullopt;
}

// Sends one key event (and the modifiers it changes) to every keyboard of the focused client,
// tracking the modifier state as a real seat would.
class Typist {
 public:
  // Each Typist starts from a fresh state with no modifier held, so one call's Shift cannot carry
  // over into the next.
  explicit Typist(Surface* focus) : focus_(focus), state_(xkb_state_new(host.keymap)) {}
  ~Typist() { xkb_state_unref(state_); }

  void key(xkb_keycode_t code, bool down) {
    // The state moves first, so the modifiers event sent below already includes this key. After
    // Shift goes down, clients learn of it before the letter arrives.
    xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    const uint32_t serial = wl_display_next_serial(host.display);
    for (auto* k : focusedKeyboards()) {
      // Undoes the offset between xkb and evdev codes: keycode 38 goes out as 30.
      wl_keyboard_send_key(k->resource, serial, nowMs(), code - 8,
                           down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
      wl_keyboard_send_modifiers(k->resource, serial,
                                 xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                 xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                 xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                 xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
    }
  }

 private:
  std::vector<Keyboard*> focusedKeyboards() {
    return moveFocus(
        host.keyboards, focus_,
        [](Keyboard* k, uint32_t serial) {
          wl_array none;
          wl_array_init(&none);
          wl_keyboard_send_enter(k->resource, serial, k->entered->resource, &none);
          wl_array_release(&none);
        },
        [](Keyboard* k, uint32_t serial) {
          wl_keyboard_send_leave(k->resource, serial, k->entered->resource);
        });
  }

  Surface* focus_;
  xkb_state* state_;
};

bool sendKeysyms(const std::vector<uint32_t>& keysyms, std::string& error) {
  // Read once, so the whole text goes to the surface that has the focus at the start.
  Surface* focus = host.keyboardFocus();
  if (!focus) {
    error = "nothing has the keyboard focus";
    return false;
  }
  // Every keysym is looked up before anything is sent, so one without a key fails the call with
  // nothing typed.
  std::vector<KeyPress> presses;
  for (auto keysym : keysyms) {
    auto press = findKey(keysym);
    if (!press) {
      char name[64];
      xkb_keysym_get_name(keysym, name, sizeof name);
      error = std::string("no key gives ") + name;
      return false;
    }
    presses.push_back(*press);
  }
  static const auto shift = findKey(XKB_KEY_Shift_L);
  Typist typist(focus);
  for (auto [code, shifted] : presses) {
    // Shift is held around its own key alone: a capital A goes out as Shift down, A down, A up,
    // Shift up.
    if (shifted) typist.key(shift->keycode, true);
    typist.key(code, true);
    typist.key(code, false);
    if (shifted) typist.key(shift->keycode, false);
  }
  return true;
}

// --- the pointer ---------------------------------------------------------------------------------

static void endPointerFrame(Pointer* p) {
  if (wl_resource_get_version(p->resource) >= WL_POINTER_FRAME_SINCE_VERSION)
    wl_pointer_send_frame(p->resource);
}

bool movePointer(int x, int y, std::string& error) {
  Output* on = nullptr;
  for (auto& o : host.outputs)
    if (!o.removed && x >= o.x && x < o.x + o.width && y >= 0 && y < o.height) on = &o;
  Surface* focus = on ? host.shownOn(*on) : nullptr;
  if (!focus) {
    error = "no surface under " + std::to_string(x) + "," + std::to_string(y);
    return false;
  }
  const wl_fixed_t sx = wl_fixed_from_int(x - on->x), sy = wl_fixed_from_int(y);
  // A pointer that enters a surface is told where, and then moves there, as a real one does
  // when it crosses onto a surface.
  const auto pointers = moveFocus(
      host.pointers, focus,
      [sx, sy](Pointer* p, uint32_t serial) {
        wl_pointer_send_enter(p->resource, serial, p->entered->resource, sx, sy);
      },
      [](Pointer* p, uint32_t serial) {
        wl_pointer_send_leave(p->resource, serial, p->entered->resource);
        endPointerFrame(p);
      });
  for (auto* p : pointers) {
    wl_pointer_send_motion(p->resource, nowMs(), sx, sy);
    endPointerFrame(p);
  }
  return true;
}
