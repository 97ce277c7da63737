#include "platform/linux/Session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "platform/linux/Fonts.h"
#include "platform/linux/Log.h"
#include "platform/linux/Toolkit.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace linuxos {

namespace {
// How often a grab is tried again while another client holds the keyboard or pointer.
constexpr guint kGrabRetryMs = 50;

XErrorTrap* innermostTrap = nullptr;
bool ignoringXErrors = false;
bool survivingXErrors = false;
bool hosted = false;
Display* ourDisplay = nullptr;
// The toolkit's own handler, for the errors of its connection: Xlib has one handler for all.
XErrorHandler toolkitErrors = nullptr;

// Without a trap an X error ends the program, as Xlib's own handler does, unless errors are
// ignored for good (a preview whose parent may vanish at any moment). A hosted saver's only
// business on the display is the window it was lent, and a host may die without a word: its
// windows vanish and every request on them fails, which is the end of the run. The full-screen
// saver outlives whatever another client does to its windows: drawing into one that was
// destroyed under it is no reason to uncover the screen.
int BaseHandler(Display* display, XErrorEvent* error) {
  if (display != ourDisplay && toolkitErrors) return toolkitErrors(display, error);
  if (hosted) Session::EndWithWindow();
  if (ignoringXErrors) return 0;
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  LogError(std::string("X error: ") + text + " (request " + std::to_string(error->request_code) +
           ")");
  if (!survivingXErrors) std::exit(1);
  return 0;
}

// The server went away (it ended, or the connection broke): Xlib cannot go on after this.
int LostHandler(Display* display) {
  LogError(std::string("lost the connection to the X display ") + DisplayString(display));
  std::exit(1);
}

// Reads our connection's events as they arrive, and those Xlib already read while it waited
// for a reply.
struct XSource {
  GSource base;
  Display* display;
  GPollFD poll;
};

gboolean XPrepare(GSource* source, gint* timeout) {
  *timeout = -1;
  auto* x = reinterpret_cast<XSource*>(source);
  // What is waiting on the connection shows in the poll; reading it here as well would cost a
  // read that finds nothing on nearly every look.
  XFlush(x->display);
  return XEventsQueued(x->display, QueuedAlready) > 0;
}

gboolean XCheck(GSource* source) {
  auto* x = reinterpret_cast<XSource*>(source);
  return XEventsQueued(x->display, (x->poll.revents & G_IO_IN) ? QueuedAfterReading : QueuedAlready) > 0;
}

gboolean XDispatch(GSource*, GSourceFunc callback, gpointer data) { return callback(data); }

GSourceFuncs xSourceFuncs{XPrepare, XCheck, XDispatch, nullptr, nullptr, nullptr};

int TrapHandler(Display* display, XErrorEvent* error) {
  if (XErrorTrap::Record(display, error->error_code)) return 0;
  // Another connection's error (the toolkit's): whoever handled errors before our traps.
  auto outer = reinterpret_cast<XErrorHandler>(XErrorTrap::Outer());
  return outer ? outer(display, error) : BaseHandler(display, error);
}
}  // namespace

bool XErrorTrap::Record(Display* display, int code) {
  for (XErrorTrap* trap = innermostTrap; trap; trap = trap->outer_)
    if (trap->display_ == display) {
      if (!trap->error_) trap->error_ = code;
      return true;
    }
  return false;
}

void (*XErrorTrap::Outer())() {
  XErrorTrap* outermost = innermostTrap;
  while (outermost && outermost->outer_) outermost = outermost->outer_;
  return outermost ? outermost->previous_ : nullptr;
}

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), outer_(innermostTrap), previous_(nullptr) {
  // Errors of requests made before the trap belong to whoever made them.
  XSync(display_, False);
  previous_ = reinterpret_cast<void (*)()>(XSetErrorHandler(&TrapHandler));
  innermostTrap = this;
}

XErrorTrap::~XErrorTrap() { Pop(); }

int XErrorTrap::Pop() {
  if (popped_) return error_;
  popped_ = true;
  XSync(display_, False);
  innermostTrap = outer_;
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
  return error_;
}

Session::Session() {
  x_ = XOpenDisplay(nullptr);
  if (!x_) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tobble-screensaver: cannot open the X display %s\n",
                 !display ? "(DISPLAY is not set)"
                 : *display ? display
                            : "(DISPLAY is empty)");
    std::exit(1);
  }
  ourDisplay = x_;
  XSetErrorHandler(&BaseHandler);
  XSetIOErrorHandler(&LostHandler);
  // The atoms the program names, asked for in one round trip: Xlib keeps them, so naming one
  // later costs none.
  const char* atoms[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "UTF8_STRING", "_NET_WM_NAME",
                         "_NET_WM_PID", "_MOTIF_WM_HINTS", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                         "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED"};
  Atom interned[std::size(atoms)];
  XInternAtoms(x_, const_cast<char**>(atoms), static_cast<int>(std::size(atoms)), False, interned);

  source_ = g_source_new(&xSourceFuncs, sizeof(XSource));
  auto* x = reinterpret_cast<XSource*>(source_);
  x->display = x_;
  x->poll.fd = ConnectionNumber(x_);
  x->poll.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
  g_source_add_poll(source_, &x->poll);
  g_source_set_callback(source_, &Session::Dispatch, this, nullptr);
  // The lock's prompt waits in a loop of its own inside the handling of the key that asked for
  // it, and reads its keys from this connection: the source must run again inside itself.
  g_source_set_can_recurse(source_, TRUE);
  g_source_attach(source_, nullptr);
}

Session::~Session() {
  if (retrySource_) g_source_remove(retrySource_);
  Ungrab();
  toolkit_.reset();
  g_source_destroy(source_);
  g_source_unref(source_);
  if (blankCursor_) XFreeCursor(x_, blankCursor_);
  XCloseDisplay(x_);
}

gboolean Session::Dispatch(gpointer self) {
  auto* session = static_cast<Session*>(self);
  Display* x = session->x_;
  while (XPending(x)) {
    XEvent event;
    XNextEvent(x, &event);
    // Another client changed the keyboard's layout (a typing tool binds the characters it needs
    // to spare keys): keys are read with the new one from here on.
    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
    auto it = session->listeners_.find(event.xany.window);
    if (it == session->listeners_.end()) continue;
    if (session->keySink_) {
      switch (event.type) {
        case KeyPress: {
          auto sink = session->keySink_;
          sink(event);
          continue;
        }
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
          continue;
        default:
          break;
      }
    }
    // A copy: the handler may end its own window.
    auto handler = it->second;
    handler(event);
  }
  return G_SOURCE_CONTINUE;
}

XWindow Session::Root() const { return DefaultRootWindow(x_); }

unsigned long Session::BlankCursor() {
  if (!blankCursor_) {
    // A cursor of one transparent pixel. Xlib loads the cursor themes' library for the first
    // pixmap a program makes, which is why this waits until a window needs it.
    const char empty[1] = {0};
    const Pixmap nothing = XCreateBitmapFromData(x_, Root(), empty, 1, 1);
    XColor black{};
    blankCursor_ = XCreatePixmapCursor(x_, nothing, nothing, &black, &black, 0, 0);
    XFreePixmap(x_, nothing);
  }
  return blankCursor_;
}

void Session::Listen(XWindow window, std::function<void(XEvent&)> handler) {
  listeners_[window] = std::move(handler);
}

void Session::Unlisten(XWindow window) { listeners_.erase(window); }

bool Session::LoadGtk(std::string& reason) {
  if (toolkit_) return true;
  toolkit_ = LoadToolkit(*this, reason);
  if (!toolkit_) return false;
  // The toolkit puts in handlers of its own, for every connection: ours come back, so that our
  // errors keep our rules and a lost display is said where the user looks.
  toolkitErrors = XSetErrorHandler(innermostTrap ? &TrapHandler : &BaseHandler);
  if (toolkitErrors == &BaseHandler || toolkitErrors == &TrapHandler) toolkitErrors = nullptr;
  XSetIOErrorHandler(&LostHandler);
  return true;
}

Toolkit& Session::Gtk() {
  // The saver and its lock show no dialog: nothing of theirs may wait for the toolkit.
  if (!toolkit_) throw std::logic_error("the dialogs' toolkit is not loaded in this mode");
  return *toolkit_;
}

void Session::Register(platform::WindowHandle handle, OwnWindow* window) {
  windows_[handle] = window;
  RefreshCursors();
}

void Session::Unregister(platform::WindowHandle handle) {
  auto it = windows_.find(handle);
  if (it == windows_.end()) return;
  const bool heldGrab = grabbed_ && grabbed_ == it->second->FullScreenHolder();
  windows_.erase(it);
  styles_.erase(handle);
  if (heldGrab) {
    Ungrab();
    UpdateGrab();
  }
}

OwnWindow* Session::Find(platform::WindowHandle handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<OwnWindow*> Session::OtherMappedWindows(const OwnWindow* except) const {
  std::vector<OwnWindow*> mapped;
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

void Session::PushPrompt(GrabHolder* prompt) {
  prompts_.push_back(prompt);
  UpdateGrab();
}

void Session::PopPrompt(GrabHolder* prompt) {
  std::erase(prompts_, prompt);
  if (grabbed_ == prompt && !GrabTarget()) Ungrab();
  UpdateGrab();
  if (prompts_.empty())
    for (const auto& [window, raise] : onTop_) raise();
}

void Session::KeepOnTop(XWindow window, std::function<void()> raise) {
  onTop_[window] = std::move(raise);
}

void Session::StopKeepingOnTop(XWindow window) { onTop_.erase(window); }

void Session::Renumber(XWindow from, XWindow to) {
  const auto move = [from, to](auto& map) {
    auto node = map.extract(from);
    if (!node) return;
    node.key() = to;
    map.insert(std::move(node));
  };
  move(listeners_);
  move(onTop_);
  move(windows_);
  move(styles_);
}

GrabHolder* Session::GrabTarget() const {
  if (!prompts_.empty()) return prompts_.back();
  if (!saverRunning_) return nullptr;
  for (const auto& [handle, window] : windows_)
    if (GrabHolder* holder = window->FullScreenHolder()) return holder;
  return nullptr;
}

void Session::UpdateGrab() {
  GrabHolder* target = GrabTarget();
  const bool blank = CursorHidden() && prompts_.empty();
  if (target == grabbed_ && blank == grabbedBlank_) return;
  if (!target) {
    Ungrab();
    return;
  }
  // Every holder grabs on this connection: the grab moves to the target as it succeeds, and
  // stays where it was until then.
  if (target->Grab(blank)) {
    grabbed_ = target;
    grabbedBlank_ = blank;
  } else {
    RetryGrabSoon();  // mapping the window calls UpdateGrab again too
  }
}

GrabOutcome Session::GrabInput(XWindow window, bool blankCursor) {
  const bool keyboard = XGrabKeyboard(x_, window, False, GrabModeAsync, GrabModeAsync,
                                      CurrentTime) == GrabSuccess;
  const bool pointer =
      keyboard && XGrabPointer(x_, window, False,
                               ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                               GrabModeAsync, GrabModeAsync, None,
                               blankCursor ? BlankCursor() : None, CurrentTime) == GrabSuccess;
  if (pointer) return GrabOutcome::Held;
  // Only where nothing of ours held them before: a grab that failed to move leaves the
  // keyboard with the holder it had.
  if (!grabbed_) ReleaseInput();
  return keyboard ? GrabOutcome::PointerTaken : GrabOutcome::KeyboardTaken;
}

void Session::ReleaseInput() {
  XUngrabPointer(x_, CurrentTime);
  XUngrabKeyboard(x_, CurrentTime);
  XFlush(x_);
}

void Session::RouteKeysTo(std::function<void(XEvent&)> sink) { keySink_ = std::move(sink); }

void Session::Ungrab() {
  if (!grabbed_) return;
  ReleaseInput();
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

void Session::IgnoreXErrors() { ignoringXErrors = true; }

void Session::SurviveXErrors() { survivingXErrors = true; }

void Session::EndWithWindow() { _exit(0); }

const std::vector<ScreenArea>& Session::Monitors() {
  if (!monitors_.empty()) return monitors_;
  int events = 0, errors = 0, count = 0;
  if (XRRQueryExtension(x_, &events, &errors)) {
    if (XRRMonitorInfo* monitors = XRRGetMonitors(x_, Root(), True, &count)) {
      for (int i = 0; i < count; ++i) {
        const ScreenArea area{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        if (monitors[i].primary)
          monitors_.insert(monitors_.begin(), area);
        else
          monitors_.push_back(area);
      }
      XRRFreeMonitors(monitors);
    }
  }
  if (monitors_.empty())
    monitors_.push_back(ScreenArea{0, 0, DisplayWidth(x_, DefaultScreen(x_)),
                                   DisplayHeight(x_, DefaultScreen(x_))});
  return monitors_;
}

void Session::SetHost(XWindow host) {
  XWindowAttributes attributes{};
  {
    XErrorTrap trap(x_);
    if (!XGetWindowAttributes(x_, host, &attributes) || trap.Pop() != 0) EndWithWindow();
  }
  host_ = host;
  hosted = true;
  hostArea_ = ScreenArea{0, 0, attributes.width, attributes.height};
}

void Session::SetHostSize(int width, int height) {
  hostArea_.width = width;
  hostArea_.height = height;
}

XWindow Session::TopLevelOf(XWindow window) const {
  XErrorTrap trap(x_);
  Window current = window;
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_, current, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

void Session::SetWindowName(XWindow window, const std::string& name) {
  const std::string utf8 = DisplayText(name);
  XChangeProperty(x_, window, XInternAtom(x_, "_NET_WM_NAME", False),
                  XInternAtom(x_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  XStoreName(x_, window, name.c_str());
}

void Session::SetTaskbarState(XWindow window, bool tool, bool above) {
  std::vector<Atom> state;
  if (tool) {
    state.push_back(XInternAtom(x_, "_NET_WM_STATE_SKIP_TASKBAR", False));
    state.push_back(XInternAtom(x_, "_NET_WM_STATE_SKIP_PAGER", False));
  }
  if (above) state.push_back(XInternAtom(x_, "_NET_WM_STATE_ABOVE", False));
  XChangeProperty(x_, window, XInternAtom(x_, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(state.data()),
                  static_cast<int>(state.size()));
}

}  // namespace linuxos
