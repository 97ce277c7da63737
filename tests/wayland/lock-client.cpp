// A small Wayland client for the tests of lockhost: it covers every output with a plain colour,
// either through the session lock or as a layer-shell overlay, and reports on standard output
// what the compositor tells it ("locked", "finished", "shown", "frame", "key <keysym>"). It is
// also the shortest picture of what the saver's Wayland driver does.
//
//   lock-client [--layer] [--password TEXT] [--outputs N]
//
// Locked, typing the password and Return unlocks and exits 0; another text reports "wrong"; a
// refused lock exits 3. As an overlay, Escape exits 0. --outputs N covers only the first N
// outputs, which a compositor must not take for a lock.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ext-session-lock-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

// Output i shows kColours[i % 3], so a test can tell the outputs' pictures apart.
constexpr uint32_t kColours[] = {0xff3366cc, 0xffcc6633, 0xff33aa55};

// One output and what covers it. The index is the order in which the registry announced the
// output, and it picks the colour.
struct Screen {
  wl_output* output = nullptr;
  wl_surface* surface = nullptr;
  wl_buffer* buffer = nullptr;
  int index = 0;
};

struct Client {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  ext_session_lock_manager_v1* lockManager = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  ext_session_lock_v1* lock = nullptr;
  // Pointers, because the configure listeners keep a Screen's address as their user data, and it
  // must stay valid when the vector grows.
  std::vector<Screen*> screens;
  xkb_context* xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // Null until the compositor sends a keymap; key and modifier events that come before it are
  // dropped.
  xkb_state* keys = nullptr;
  std::string password = "unlock", typed;
  bool layerMode = false, done = false;
  // shown counts the overlay pictures drawn; outputsToCover stays -1 when every output is to be
  // covered.
  int exitCode = 0, shown = 0, outputsToCover = -1;
};

// Standard output into a pipe is block-buffered, so without the flush a test would wait for a line
// still held in this process.
static void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// A buffer of the configured size in one colour, attached and committed.
static void draw(Client& c, Screen& s, uint32_t width, uint32_t height) {
  // Four bytes for each pixel, worked out in size_t so that the product is not cut to 32 bits:
  // 1920 by 1080 gives 8294400 bytes.
  const size_t size = size_t{width} * height * 4;
  int fd = memfd_create("lock-client", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    say("no memory for a buffer");
    std::exit(1);
  }
  auto* pixels =
      static_cast<uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  // The fill counts pixels, not bytes, hence size / 4.
  std::fill(pixels, pixels + size / 4, kColours[s.index % 3]);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<int32_t>(size));
  if (s.buffer) wl_buffer_destroy(s.buffer);
  s.buffer =
      wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                static_cast<int32_t>(width * 4), WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
  // pool was requested, so both can be let go here.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_attach(s.surface, s.buffer, 0, 0);
  wl_surface_damage(s.surface, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
  // An animation draws its next frame when the compositor says: report that it does.
  static const wl_callback_listener frameListener = {
      [](void*, wl_callback* callback, uint32_t) {
        wl_callback_destroy(callback);
        say("frame");
      },
  };
  // The frame request belongs to the surface's pending state, so it has to come before the commit.
  // A frame callback fires once, which is why the listener destroys it.
  wl_callback_add_listener(wl_surface_frame(s.surface), &frameListener, nullptr);
  wl_surface_commit(s.surface);
  // Each overlay draws when its configure arrives, so with two outputs the second draw brings the
  // count to 2 and reports. Testing for equality keeps later redraws from reporting again.
  if (c.layerMode && ++c.shown == static_cast<int>(c.screens.size())) say("shown");
}

// The one instance, reached directly by the listeners; their user data is used only to tell a
// Screen.
static Client client;

// Handles one press. The key's name is reported in both modes; then an overlay only looks for
// Escape, while a lock collects text until Return and compares it with the password.
static void onKey(uint32_t key) {
  // Wayland sends evdev key codes, and xkb codes are 8 higher: Escape is 1 on the wire and 9 here.
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(client.keys, key + 8);
  char name[64];
  xkb_keysym_get_name(keysym, name, sizeof name);
  std::printf("key %s\n", name);
  std::fflush(stdout);
  if (client.layerMode) {
    client.done = keysym == XKB_KEY_Escape;
  } else if (keysym == XKB_KEY_Return) {
    if (client.typed == client.password) {
      // This request also destroys the client's lock object, so client.lock must not be used from
      // here on.
      ext_session_lock_v1_unlock_and_destroy(client.lock);
      wl_display_roundtrip(client.display);  // the compositor has the unlock before we go
      say("unlocked");
      client.done = true;
    } else {
      say("wrong");
    }
    // Cleared after a right or a wrong answer alike, so each Return judges only what was typed
    // since the last one.
    client.typed.clear();
  } else {
    char text[8];
    // Keys such as Shift give no bytes and leave the typed text as it is.
    if (xkb_state_key_get_utf8(client.keys, key + 8, text, sizeof text) > 0) client.typed += text;
  }
}

static const wl_keyboard_listener keyboardListener = {
    [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t size) {
      // The mapping outlives the descriptor, which is the client's to close. The text can be
      // unmapped as soon as the keymap is compiled from it.
      auto* text = static_cast<char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
      close(fd);
      xkb_keymap* keymap = xkb_keymap_new_from_string(client.xkb, text, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
      // A new keymap replaces the old state altogether; modifiers are known again once the
      // compositor sends them.
      if (client.keys) xkb_state_unref(client.keys);
      client.keys = xkb_state_new(keymap);
      // The state holds its own reference to the keymap, so this one can be dropped.
      xkb_keymap_unref(keymap);
    },
    [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
      // Releases are ignored, so a press and its release count as one key.
      if (state == WL_KEYBOARD_KEY_STATE_PRESSED && client.keys) onKey(key);
    },
    [](void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
       uint32_t group) {
      // The state learns its modifiers only from this event, since the key events do not update
      // it. Without it a shifted letter would be read as the plain one.
      if (client.keys) xkb_state_update_mask(client.keys, depressed, latched, locked, 0, 0, group);
    },
    [](void*, wl_keyboard*, int32_t, int32_t) {},
};

static const wl_seat_listener seatListener = {
    [](void*, wl_seat* seat, uint32_t capabilities) {
      // A seat may announce its capabilities more than once. Remembering the keyboard avoids
      // asking for a second one, which would deliver each key twice.
      static wl_keyboard* keyboard = nullptr;
      if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, nullptr);
      }
    },
    [](void*, wl_seat*, const char*) {},
};

static const ext_session_lock_surface_v1_listener lockSurfaceListener = {
    [](void* data, ext_session_lock_surface_v1* lockSurface, uint32_t serial, uint32_t width,
       uint32_t height) {
      // The acknowledgement has to reach the compositor before the commit made by draw, or that
      // commit is a protocol error.
      ext_session_lock_surface_v1_ack_configure(lockSurface, serial);
      draw(client, *static_cast<Screen*>(data), width, height);
    },
};

static const ext_session_lock_v1_listener lockListener = {
    [](void*, ext_session_lock_v1*) { say("locked"); },
    [](void*, ext_session_lock_v1*) {
      // The compositor refuses the lock or has ended it. Setting done leaves the dispatch loop,
      // and the code 3 becomes the exit status.
      say("finished");
      client.exitCode = 3;
      client.done = true;
    },
};

// Draws at the configured size like the lock surface. When the compositor closes an overlay, the
// client ends without changing the exit code.
static const zwlr_layer_surface_v1_listener layerSurfaceListener = {
    [](void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial, uint32_t width,
       uint32_t height) {
      zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
      draw(client, *static_cast<Screen*>(data), width, height);
    },
    [](void*, zwlr_layer_surface_v1*) { client.done = true; },
};

// Matches each announced global by interface name and binds those the client uses. Outputs are
// numbered as they come: the first gets index 0, the second 1. Globals that go away are ignored.
static const wl_registry_listener registryListener = {
    [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
      auto bind = [&](const wl_interface* type, uint32_t version) {
        return wl_registry_bind(registry, name, type, version);
      };
      if (!std::strcmp(interface, wl_compositor_interface.name))
        client.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
      else if (!std::strcmp(interface, wl_shm_interface.name))
        client.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
      else if (!std::strcmp(interface, wl_seat_interface.name))
        wl_seat_add_listener(client.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5)),
                             &seatListener, nullptr);
      else if (!std::strcmp(interface, wl_output_interface.name))
        client.screens.push_back(new Screen{static_cast<wl_output*>(bind(&wl_output_interface, 3)),
                                            nullptr, nullptr,
                                            static_cast<int>(client.screens.size())});
      else if (!std::strcmp(interface, ext_session_lock_manager_v1_interface.name))
        client.lockManager = static_cast<ext_session_lock_manager_v1*>(
            bind(&ext_session_lock_manager_v1_interface, 1));
      else if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name))
        client.layerShell =
            static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
    },
    [](void*, wl_registry*, uint32_t) {},
};

// Finds the globals, gives each chosen output a surface in the wanted role, then leaves the work
// to the listeners until one of them sets done.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--layer"))
      client.layerMode = true;
    else if (!std::strcmp(argv[i], "--password") && i + 1 < argc)
      client.password = argv[++i];
    else if (!std::strcmp(argv[i], "--outputs") && i + 1 < argc)
      client.outputsToCover = std::atoi(argv[++i]);
  }
  client.display = wl_display_connect(nullptr);
  if (!client.display) return say("no compositor"), 1;
  wl_registry_add_listener(wl_display_get_registry(client.display), &registryListener, nullptr);
  // The globals are announced during this roundtrip; until it returns, the pointers tested below
  // are still null.
  wl_display_roundtrip(client.display);
  if (!client.compositor || !client.shm ||
      (client.layerMode ? !client.layerShell : !client.lockManager))
    return say("missing globals"), 1;
  // Dropping the later screens leaves their outputs without a surface. A count equal to or above
  // the number of outputs changes nothing.
  if (client.outputsToCover >= 0 && client.outputsToCover < static_cast<int>(client.screens.size()))
    client.screens.resize(static_cast<size_t>(client.outputsToCover));

  if (!client.layerMode) {
    client.lock = ext_session_lock_manager_v1_lock(client.lockManager);
    // Events are delivered only while dispatching, so a listener added right after the request
    // misses none.
    ext_session_lock_v1_add_listener(client.lock, &lockListener, nullptr);
  }
  for (auto* s : client.screens) {
    s->surface = wl_compositor_create_surface(client.compositor);
    if (client.layerMode) {
      auto* layer =
          zwlr_layer_shell_v1_get_layer_surface(client.layerShell, s->surface, s->output,
                                                ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "lock-client");
      zwlr_layer_surface_v1_set_anchor(layer, 15);  // all four edges: the whole output
      // The value 1 asks for exclusive keyboard focus; without it the overlay would not be given
      // Escape.
      zwlr_layer_surface_v1_set_keyboard_interactivity(layer, 1);
      zwlr_layer_surface_v1_add_listener(layer, &layerSurfaceListener, s);
      // A layer surface is configured only after a first commit without a buffer. A lock surface
      // gets its configure unasked, so the other branch has no commit.
      wl_surface_commit(s->surface);
    } else {
      auto* lockSurface = ext_session_lock_v1_get_lock_surface(client.lock, s->surface, s->output);
      ext_session_lock_surface_v1_add_listener(lockSurface, &lockSurfaceListener, s);
    }
  }
  while (!client.done && wl_display_dispatch(client.display) != -1) {
  }
  wl_display_disconnect(client.display);
  return client.exitCode;
}
