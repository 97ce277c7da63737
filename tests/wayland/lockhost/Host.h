// The state of the tests' lock compositor, shared by its globals (Surfaces.cpp, Shells.cpp,
// Seat.cpp) and its control channel (main.cpp).
#pragma once

#include <wayland-server-core.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

struct xkb_context;
struct xkb_keymap;

// A wl_listener that calls a lambda; the owner keeps it alive while it is linked.
struct Listener {
  wl_listener raw{};
  std::function<void()> call;
  // The listener to hand to wl_resource_add_destroy_listener and the like.
  wl_listener* on(std::function<void()> fn);
  void unlink();
};

struct Output {
  std::string name;
  int x = 0, width = 0, height = 0;
  wl_global* global = nullptr;
  bool removed = false;
};

struct LockSurface;
struct LayerSurface;

struct Surface {
  wl_resource* resource = nullptr;
  // Double-buffered: what the next commit applies.
  bool attached = false;
  wl_resource* pendingBuffer = nullptr;
  Listener pendingBufferGone;
  std::vector<wl_resource*> pendingFrames;
  // What the last commit showed: the pixels are copied so the client may reuse its buffer.
  bool hasBuffer = false;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
  LockSurface* lockRole = nullptr;
  LayerSurface* layerRole = nullptr;
};

struct Lock;

struct LockSurface {
  wl_resource* resource = nullptr;
  Lock* lock = nullptr;
  Surface* surface = nullptr;
  Output* output = nullptr;
  uint32_t serial = 0;
  bool acked = false;
};

struct Lock {
  wl_resource* resource = nullptr;
  bool lockedSent = false;
  bool unlockRequested = false;
};

struct LayerSurface {
  wl_resource* resource = nullptr;
  Surface* surface = nullptr;
  Output* output = nullptr;
  uint32_t layer = 0;
  uint32_t keyboardInteractivity = 0;
  bool configureSent = false, acked = false, closed = false;
};

struct Keyboard {
  wl_resource* resource = nullptr;
  Surface* entered = nullptr;
};

struct Pointer {
  wl_resource* resource = nullptr;
  Surface* entered = nullptr;
};

struct Host {
  wl_display* display = nullptr;
  wl_event_loop* loop = nullptr;
  std::list<Output> outputs;  // a list: clients' wl_output resources point into it
  int outputsMade = 0;
  std::vector<Surface*> surfaces;
  std::vector<LockSurface*> lockSurfaces;
  std::vector<LayerSurface*> layerSurfaces;
  std::vector<Keyboard*> keyboards;
  std::vector<Pointer*> pointers;
  std::vector<wl_resource*> dueFrames;  // frame callbacks answered at the next tick
  wl_event_source* frameTimer = nullptr;
  bool frameTimerArmed = false;

  // The session lock. `lock` is the lock object that may still act; a client that dies while
  // locked leaves `locked` set and `lock` empty: nothing but a new lock can end it.
  Lock* lock = nullptr;
  Listener lockClientGone;
  bool refuseLock = false;
  bool locked = false, lockRefused = false, unlocked = false, lockClientAlive = false;

  int clients = 0;

  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  std::string keymapText;

  Output& addOutput(int width, int height);
  bool removeOutput(const std::string& name);
  Output* findOutput(const std::string& name);
  Output* firstOutput();
  // Sends `locked` once every output shows a lock surface with a committed buffer.
  void checkLocked();
  // The surface keys go to: the lock's surface while a lock stands, else a layer surface that
  // asked for the keyboard.
  Surface* keyboardFocus();
  // The surface the output shows: while a lock stands its lock surface (or nothing), else its
  // topmost layer surface.
  Surface* shownOn(const Output& output);
  void forget(Surface* surface);
  void scheduleFrames();
};

extern Host host;

template <typename T>
T* dataOf(wl_resource* r) {
  return static_cast<T*>(wl_resource_get_user_data(r));
}

template <typename T>
void erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// A global whose objects share one implementation and keep no state of their own.
struct GlobalImpl {
  const wl_interface* interface;
  const void* implementation;
};
void addGlobal(const GlobalImpl& global, int version);

void createCompositorGlobals();  // Surfaces.cpp: wl_compositor, wl_shm, wl_output
void createShellGlobals();       // Shells.cpp: ext_session_lock_manager_v1, zwlr_layer_shell_v1
void createSeatGlobal();         // Seat.cpp: wl_seat, its keyboard and its pointer
void closeLayerSurfacesOn(const Output& output);  // Shells.cpp
void commitLockSurface(Surface& surface);         // Shells.cpp: the roles' part of a commit
void commitLayerSurface(Surface& surface);
// Presses and releases each keysym through the focused surface's keyboards; false if one has no
// key in the keymap or nothing has the focus.
bool sendKeysyms(const std::vector<uint32_t>& keysyms, std::string& error);
// Puts the pointer at (x, y) on the desktop, where the outputs lie side by side from 0: the
// surface the output there shows gets it; false if none does.
bool movePointer(int x, int y, std::string& error);
uint32_t nowMs();
