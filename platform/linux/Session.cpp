#include "platform/linux/Session.h"

#include "platform/linux/FormWindow.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <gdk/gdkx.h>

namespace linuxos {

namespace {
// How often a grab is tried again while another client holds the keyboard or pointer.
constexpr guint kGrabRetryMs = 50;
}  // namespace

XErrorTrap::XErrorTrap(GdkDisplay* display) : display_(display) {
  gdk_x11_display_error_trap_push(display_);
}

XErrorTrap::~XErrorTrap() {
  if (!popped_) gdk_x11_display_error_trap_pop_ignored(display_);
}

int XErrorTrap::Pop() {
  if (popped_) return 0;
  popped_ = true;
  return gdk_x11_display_error_trap_pop(display_);
}

Session::Session()
    : display_(gdk_display_get_default()),
      blankCursor_(gdk_cursor_new_for_display(display_, GDK_BLANK_CURSOR)) {}

Session::~Session() {
  if (retrySource_) g_source_remove(retrySource_);
  Ungrab();
  g_object_unref(blankCursor_);
}

_XDisplay* Session::X() const { return GDK_DISPLAY_XDISPLAY(display_); }

XWindow Session::Root() const { return DefaultRootWindow(X()); }

void Session::Register(platform::WindowHandle handle, FormWindow* window) {
  windows_[handle] = window;
  RefreshCursors();
}

void Session::Unregister(platform::WindowHandle handle) {
  auto it = windows_.find(handle);
  if (it == windows_.end()) return;
  const bool heldGrab = grabbed_ && it->second->Gdk() == grabbed_;
  windows_.erase(it);
  styles_.erase(handle);
  if (heldGrab) {
    Ungrab();
    UpdateGrab();
  }
}

FormWindow* Session::Find(platform::WindowHandle handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<FormWindow*> Session::OtherMappedWindows(const FormWindow* except) const {
  std::vector<FormWindow*> mapped;
  for (const auto& [handle, window] : windows_)
    if (window != except && window->Mapped()) mapped.push_back(window);
  return mapped;
}

bool Session::InputEnabled(platform::WindowHandle handle) const {
  auto it = styles_.find(handle);
  return it == styles_.end() || !(it->second.style & platform::WS_DISABLED);
}

int Session::ChangeCursorCounter(int delta) {
  const bool wasHidden = CursorHidden();
  cursorCounter_ += delta;
  if (wasHidden != CursorHidden()) {
    RefreshCursors();
    UpdateGrab();
  }
  return cursorCounter_;
}

void Session::RefreshCursors() {
  for (auto& [handle, window] : windows_) window->ApplyCursor();
}

void Session::SetSaverRunning(bool running) {
  saverRunning_ = running;
  UpdateGrab();
}

void Session::PushPrompt(GdkWindow* prompt) {
  prompts_.push_back(prompt);
  UpdateGrab();
}

void Session::PopPrompt(GdkWindow* prompt) {
  std::erase(prompts_, prompt);
  if (grabbed_ == prompt) Ungrab();
  UpdateGrab();
}

GdkWindow* Session::GrabTarget() const {
  if (!prompts_.empty()) return prompts_.back();
  if (!saverRunning_) return nullptr;
  for (const auto& [handle, window] : windows_)
    if (window->FullScreenMapped()) return window->Gdk();
  return nullptr;
}

void Session::UpdateGrab() {
  GdkWindow* target = GrabTarget();
  const bool blank = CursorHidden() && prompts_.empty();
  if (target == grabbed_ && blank == grabbedBlank_) return;
  Ungrab();
  if (target) Grab(target);
}

XWindow Session::GrabbedWindow() const { return grabbed_ ? gdk_x11_window_get_xid(grabbed_) : 0; }

void Session::Grab(GdkWindow* target) {
  if (!gdk_window_is_viewable(target)) return;  // mapping it calls UpdateGrab again
  GdkSeat* seat = gdk_display_get_default_seat(display_);
  const bool blank = CursorHidden() && prompts_.empty();
  // A prompt's own widgets must see their events; the saver window takes everything.
  const gboolean ownerEvents = prompts_.empty() ? FALSE : TRUE;
  const GdkGrabStatus status = gdk_seat_grab(seat, target, GDK_SEAT_CAPABILITY_ALL, ownerEvents,
                                             blank ? blankCursor_ : nullptr, nullptr, nullptr,
                                             nullptr);
  if (status == GDK_GRAB_SUCCESS) {
    grabbed_ = target;
    grabbedBlank_ = blank;
  } else {
    RetryGrabSoon();
  }
}

void Session::Ungrab() {
  if (!grabbed_) return;
  gdk_seat_ungrab(gdk_display_get_default_seat(display_));
  grabbed_ = nullptr;
  grabbedBlank_ = false;
}

void Session::RetryGrabSoon() {
  if (retrySource_) return;
  retrySource_ = g_timeout_add(
      kGrabRetryMs,
      [](gpointer self) -> gboolean {
        auto* session = static_cast<Session*>(self);
        session->retrySource_ = 0;
        session->UpdateGrab();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Session::IgnoreXErrors() {
  if (ignoringXErrors_) return;
  ignoringXErrors_ = true;
  // A trap that is never popped: it stays the outermost one, under every XErrorTrap.
  gdk_x11_display_error_trap_push(display_);
}

XWindow Session::XidOf(GdkWindow* window) { return gdk_x11_window_get_xid(window); }

GdkWindow* Session::ForeignWindow(XWindow window) const {
  return gdk_x11_window_foreign_new_for_display(display_, window);
}

XWindow Session::TopLevelOf(XWindow window) const {
  XErrorTrap trap(display_);
  Window current = window;
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(X(), current, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

}  // namespace linuxos
