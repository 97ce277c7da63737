#include "platform/linux/x11/Desktop.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/linux/EndWithWindow.h"
#include "platform/linux/x11/WindowProperties.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace linuxos {

namespace {
// Window managers put a frame between the root and a program's window; the search looks
// that far below the root.
constexpr int kSearchDepth = 2;

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};

// A window property as bytes; empty when it is absent.
std::string Property(Display* x, Window window, Atom name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, name, 0, 1 << 16, False, type, &actualType, &format, &count,
                         &remaining, &data) != Success)
    return {};
  std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (!data || actualType != type || format != 8) return {};
  return std::string(reinterpret_cast<char*>(data), count);
}

// A property of 32-bit items (windows, atoms) as Xlib hands them over, in longs; at most `most`
// of them, none when it is absent or of another type.
std::vector<unsigned long> Longs(Display* x, Window window, Atom name, Atom type, long most) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, name, 0, most, False, type, &actualType, &format, &count,
                         &remaining, &data) != Success)
    return {};
  std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (!data || actualType != type || format != 32) return {};
  const auto* items = reinterpret_cast<const unsigned long*>(data);
  return std::vector<unsigned long>(items, items + count);
}

Atom Intern(Display* x, const char* name) { return XInternAtom(x, name, False); }
}  // namespace

std::string Desktop::WindowName(Window window) const {
  Display* x = session_.X();
  std::string name = Property(x, window, Intern(x, "_NET_WM_NAME"), Intern(x, "UTF8_STRING"));
  if (name.empty()) name = Property(x, window, XA_WM_NAME, XA_STRING);
  return name;
}

Window Desktop::FindByName(Window parent, const std::string& caption, int depth) const {
  Display* x = session_.X();
  Window root = 0, parentOfParent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, parent, &root, &parentOfParent, &children, &count)) return 0;
  std::unique_ptr<Window, XFreeDeleter> owned(children);
  // Top of the stacking order first, as the topmost window with that caption is the one meant.
  for (unsigned i = count; i-- > 0;)
    if (WindowName(children[i]) == caption) return children[i];
  if (depth > 1)
    for (unsigned i = count; i-- > 0;)
      if (Window found = FindByName(children[i], caption, depth - 1)) return found;
  return 0;
}

platform::WindowHandle Desktop::FindWindowByCaption(const std::string& caption) {
  XErrorTrap trap(session_.X());  // windows come and go while we look
  return static_cast<platform::WindowHandle>(FindByName(session_.Root(), caption, kSearchDepth));
}

bool Desktop::WindowExists(platform::WindowHandle window) const {
  if (window <= 0) return false;
  XErrorTrap trap(session_.X());
  XWindowAttributes attributes;
  const Status status = XGetWindowAttributes(session_.X(), static_cast<Window>(window), &attributes);
  return trap.Pop() == 0 && status != 0;
}

void Desktop::ShowWindow(platform::WindowHandle window, int command) {
  if (!window) return;
  const bool show = command != platform::SW_HIDE;
  if (OwnWindow* own = session_.Windows().Find(window)) {
    own->SetVisible(show);
    return;
  }
  XErrorTrap trap(session_.X());
  Display* x = session_.X();
  if (show)
    XMapWindow(x, static_cast<Window>(window));
  else
    XWithdrawWindow(x, static_cast<Window>(window), DefaultScreen(x));
  trap.Pop();
}

std::uint32_t Desktop::GetWindowLong(platform::WindowHandle window, int index) {
  auto& styles = session_.Windows().Styles();
  if (auto it = styles.find(window); it != styles.end())
    return index == platform::GWL_STYLE ? it->second.style : it->second.exStyle;
  if (index != platform::GWL_STYLE || !WindowExists(window)) return 0;
  // Another program's window: what X can tell of its style.
  XErrorTrap trap(session_.X());
  XWindowAttributes attributes{};
  XGetWindowAttributes(session_.X(), static_cast<Window>(window), &attributes);
  std::uint32_t style = attributes.map_state == IsViewable ? platform::WS_VISIBLE : 0;
  if (TopLevelOf(session_.X(), static_cast<Window>(window)) != static_cast<Window>(window))
    style |= platform::WS_CHILD;
  return trap.Pop() == 0 ? style : 0;
}

void Desktop::SetWindowLong(platform::WindowHandle window, int index, std::uint32_t value) {
  if (!window) return;
  WindowStyles& styles = session_.Windows().Styles()[window];
  (index == platform::GWL_STYLE ? styles.style : styles.exStyle) = value;
  if (index != platform::GWL_EXSTYLE) return;
  const bool tool = value & platform::WS_EX_TOOLWINDOW;
  const bool above = value & platform::WS_EX_TOPMOST;
  if (OwnWindow* own = session_.Windows().Find(window))
    own->SetTaskbarHints(tool, above);
  else if (window == windows_.ApplicationWindow())
    SetTaskbarState(session_.X(), static_cast<XWindow>(window), tool, above);
}

void Desktop::SetParent(platform::WindowHandle child, platform::WindowHandle parent) {
  if (OwnWindow* own = session_.Windows().Find(child)) {
    // A window of ours sent to live in another program's window that is already gone has
    // nowhere to show: the program ends as it would have ended with that window.
    if (!own->Reparent(parent) && parent && !WindowExists(parent)) EndWithWindow();
    return;
  }
  if (!WindowExists(child)) return;
  XErrorTrap trap(session_.X());
  XReparentWindow(session_.X(), static_cast<Window>(child),
                  parent ? static_cast<Window>(parent) : session_.Root(), 0, 0);
  trap.Pop();
}

void Desktop::EnableWindow(platform::WindowHandle, bool) {
  // X11 has no disabled windows, and another program's window takes no orders from us.
}

Window Desktop::ActiveWindowProperty() const {
  Display* x = session_.X();
  XErrorTrap trap(x);
  const auto active = Longs(x, session_.Root(), Intern(x, "_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
  return active.size() == 1 ? static_cast<Window>(active.front()) : 0;
}

bool Desktop::ManagerSupportsActiveWindow() const {
  Display* x = session_.X();
  XErrorTrap trap(x);
  const auto atoms = Longs(x, session_.Root(), Intern(x, "_NET_SUPPORTED"), XA_ATOM, 1 << 16);
  return std::find(atoms.begin(), atoms.end(), Intern(x, "_NET_ACTIVE_WINDOW")) != atoms.end();
}

void Desktop::SetForegroundWindow(platform::WindowHandle window) {
  if (!window) return;
  if (OwnWindow* own = session_.Windows().Find(window)) {
    own->Present();
    return;
  }
  Display* x = session_.X();
  XErrorTrap trap(session_.X());
  if (ManagerSupportsActiveWindow()) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = Intern(x, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // a request on the user's behalf, as a pager makes it
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, session_.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    XRaiseWindow(x, static_cast<Window>(window));
    XSetInputFocus(x, static_cast<Window>(window), RevertToParent, CurrentTime);
  }
  trap.Pop();
}

platform::WindowHandle Desktop::GetForegroundWindow() {
  if (Window active = ActiveWindowProperty()) return static_cast<platform::WindowHandle>(active);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(session_.X(), &focus, &revert);
  if (focus != None && focus != PointerRoot)
    return static_cast<platform::WindowHandle>(TopLevelOf(session_.X(), focus));
  // Without a window manager and with the focus following the pointer, the window that holds
  // the keyboard is the one the user deals with.
  return static_cast<platform::WindowHandle>(session_.GrabbedWindow());
}

void Desktop::SetScreenSaverRunning(bool running) {
  if (running) passwords_.LockStarting();
  session_.SetSaverRunning(running);
}

int Desktop::ShowCursor(bool show) { return session_.ChangeCursorCounter(show ? 1 : -1); }

}  // namespace linuxos
