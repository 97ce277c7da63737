#pragma once
// This process's connection to the Wayland compositor: the globals the saver uses, the outputs
// in the order the compositor announced them, and the seat's keys and pointer, handed to the
// surface they are on. Its events are dispatched from GLib's main context, as X's are.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xkb_context;
struct xkb_state;
struct zwlr_layer_shell_v1;
struct ext_session_lock_manager_v1;
struct ext_session_lock_v1;
typedef struct _GSource GSource;

namespace linuxos {

struct Output {
  wl_output* output = nullptr;
  std::uint32_t name = 0;  // the global's name, which its removal quotes
  int width = 0, height = 0;  // the current mode, in pixels
  bool ready = false;        // the first description is complete
  // Where it lies on the desktop as the program lays it out: a client learns no output's place,
  // so each goes right of every one before it, and keeps its place while it stays.
  int left = 0;
};

// Where the lock's prompt takes every key while it is open: the key's keysym and the text it
// types (UTF-8, `bytes` long).
using KeyCatcher = std::function<void(std::uint32_t keysym, const char* utf8, int bytes)>;

// What a surface of ours does with the input on it: a key's character, the pointer's place in
// surface pixels.
struct SurfaceInput {
  std::function<void(unsigned character)> key;
  std::function<void(int x, int y)> motion;
};

class Connection {
 public:
  // Connects to $WAYLAND_DISPLAY; ends the program with a message when there is no compositor,
  // or one that offers no overlay layer (the layer shell), or no output.
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
  // The session lock's manager, or nullptr when the compositor offers none.
  ext_session_lock_manager_v1* LockManager() const { return lockManager_; }
  // The session lock while the program holds one: our surfaces are its lock surfaces then.
  ext_session_lock_v1* SessionLock() const { return sessionLock_; }
  void SetSessionLock(ext_session_lock_v1* lock) { sessionLock_ = lock; }

  // The outputs ready to cover, the first announced first.
  std::vector<const Output*> Outputs() const;
  // Runs after an output came or went.
  std::function<void()> outputsChanged;

  // Input on `surface` goes to `input` until Unroute.
  void Route(wl_surface* surface, const SurfaceInput* input) { routes_[surface] = input; }
  void Unroute(wl_surface* surface) { routes_.erase(surface); }
  // Every key goes to `catcher`, whatever surface has the keyboard, and the pointer's moves to
  // none, until StopCatchingKeys.
  void CatchKeys(KeyCatcher catcher) { catcher_ = std::move(catcher); }
  void StopCatchingKeys() { catcher_ = nullptr; }
  // No cursor over our surfaces while hidden.
  void SetCursorHidden(bool hidden);

  // Handlers of the protocol's events.
  void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                std::uint32_t version);
  void OnGlobalRemoved(std::uint32_t name);
  void OnOutputMode(wl_output* output, std::uint32_t flags, int width, int height);
  void OnOutputDone(wl_output* output);
  void OnCapabilities(std::uint32_t capabilities);
  void OnKeymap(int fd, std::uint32_t size);
  void OnKeyboardEnter(wl_surface* surface) { keyFocus_ = surface; }
  void OnKey(std::uint32_t key);
  void OnModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                   std::uint32_t group);
  void OnPointerEnter(std::uint32_t serial, wl_surface* surface);
  void OnPointerMotion(int x, int y);

 private:
  const SurfaceInput* RouteOf(wl_surface* surface) const;
  void ApplyCursor();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  ext_session_lock_manager_v1* lockManager_ = nullptr;
  ext_session_lock_v1* sessionLock_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  int nextLeft_ = 0;
  xkb_context* xkb_ = nullptr;
  xkb_state* keys_ = nullptr;
  std::map<wl_surface*, const SurfaceInput*> routes_;
  KeyCatcher catcher_;
  wl_surface* keyFocus_ = nullptr;
  wl_surface* pointerFocus_ = nullptr;
  std::uint32_t pointerSerial_ = 0;
  bool cursorHidden_ = false;
  GSource* source_ = nullptr;
};

}  // namespace linuxos
