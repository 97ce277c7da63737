/*
 * Opens the X connection and ties the parts built on it together. Registered windows are where the
 * grab rules look for the full-screen holder, and a change of the cursor counter can reach both
 * the windows and the grab. Monitors are read on first use, and a host window, once set, supplies
 * the size of the area it lends. LoadGtk has to succeed before Gtk is called.
 */
#include "platform/linux/x11/Session.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "platform/linux/EndWithWindow.h"
#include "platform/linux/Toolkit.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>

namespace linuxos {

namespace {
_XDisplay* OpenDisplay() {
  Display* x = XOpenDisplay(nullptr);
  if (!x) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tobble-screensaver: cannot open the X display %s\n",
                 !display ? "(DISPLAY is not set)"
                 : *display ? display
                            : "(DISPLAY is empty)");
    std::exit(1);
  }
  InstallXErrorHandlers(x);
  // The atoms the program names, asked for in one round trip: Xlib keeps them, so naming one
  // later costs none.
  const char* atoms[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "UTF8_STRING", "_NET_WM_NAME",
                         "_NET_WM_PID", "_MOTIF_WM_HINTS", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                         "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED"};
  Atom interned[std::size(atoms)];
  XInternAtoms(x, const_cast<char**>(atoms), static_cast<int>(std::size(atoms)), False, interned);
  return x;
}
}  // namespace

void Session::CloseDisplay::operator()(Display* x) const { XCloseDisplay(x); }

// Members are built in the order of their declaration, which matters here: the parts need the open
// connection, grab_ takes cursors_, and onTop_ takes the rules inside grab_.
Session::Session()
    : connection_(OpenDisplay()),
      events_(X()),
      cursors_(X()),
      grab_(X(), cursors_),
      onTop_(grab_.Rules()) {
  grab_.Rules().fullScreen = [this]() -> GrabHolder* {
    for (const auto& [handle, window] : windows_.All())
      if (GrabHolder* holder = window->FullScreenHolder()) return holder;
    return nullptr;
  };
}

Session::~Session() = default;

XWindow Session::Root() const { return DefaultRootWindow(X()); }

bool Session::LoadGtk(std::string& reason) {
  if (toolkit_) return true;
  toolkit_ = LoadToolkit(*this, reason);
  if (!toolkit_) return false;
  // Xlib's error handlers are process-wide, so ours are set again in case the toolkit put in its
  // own.
  InstallXErrorHandlers(X());
  return true;
}

Toolkit& Session::Gtk() {
  // The saver and its lock show no dialog: nothing of theirs may wait for the toolkit.
  if (!toolkit_) throw std::logic_error("the dialogs' toolkit is not loaded in this mode");
  return *toolkit_;
}

void Session::Register(platform::WindowHandle handle, OwnWindow* window) {
  windows_.Register(handle, window);
  RefreshCursors();
}

// An unknown handle changes nothing. The cast across to GrabHolder gives null for a window that
// cannot hold the grab; a holder must leave the rules too, or they could keep a pointer to a
// window that is gone.
void Session::Unregister(platform::WindowHandle handle) {
  if (OwnWindow* window = windows_.Unregister(handle))
    if (auto* holder = dynamic_cast<GrabHolder*>(window)) grab_.Rules().Forget(holder);
}

void Session::Renumber(XWindow from, XWindow to) {
  events_.Renumber(from, to);
  onTop_.Renumber(from, to);
  windows_.Renumber(static_cast<platform::WindowHandle>(from),
                    static_cast<platform::WindowHandle>(to));
}

int Session::ChangeCursorCounter(int delta) {
  const bool wasHidden = cursors_.Hidden();
  const int count = cursors_.Change(delta);
  // Only crossing between shown and hidden matters: 0 to -1 updates the windows and the grab, -1
  // to -2 just counts.
  if (wasHidden != cursors_.Hidden()) {
    RefreshCursors();
    grab_.Rules().SetCursorHidden(cursors_.Hidden());
  }
  return count;
}

void Session::RefreshCursors() {
  for (const auto& [handle, window] : windows_.All()) window->ApplyCursor();
}

// The rules drop the prompt first, so they no longer count it when the stay-on-top part, which
// shares them, hears of the closing.
void Session::PopPrompt(GrabHolder* prompt) {
  grab_.Rules().PopPrompt(prompt);
  onTop_.PromptClosed();
}

XWindow Session::GrabbedWindow() {
  GrabHolder* holder = grab_.Rules().Holder();
  return holder ? holder->GrabWindow() : 0;
}

void Session::KeepOnTop(XWindow window, std::function<void()> raise) {
  onTop_.Keep(window, std::move(raise));
}

const std::vector<ScreenArea>& Session::Monitors() {
  // An empty list means not read yet; ReadMonitors returns at least one area, so callers may take
  // front().
  if (monitors_.empty()) monitors_ = ReadMonitors(X());
  return monitors_;
}

void Session::SetHost(XWindow host) {
  XWindowAttributes attributes{};
  {
    // A number that names no window raises an X error. The block ends the trap before
    // EndWithWindowOnXErrors changes how later errors are handled.
    XErrorTrap trap(X());
    if (!XGetWindowAttributes(X(), host, &attributes) || trap.Pop() != 0) EndWithWindow();
  }
  host_ = host;
  EndWithWindowOnXErrors();
  hostArea_ = ScreenArea{0, 0, attributes.width, attributes.height};
}

void Session::SetHostSize(int width, int height) {
  hostArea_.width = width;
  hostArea_.height = height;
}

}  // namespace linuxos
