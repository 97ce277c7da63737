#include "platform/linux/x11/LockPrompt.h"

#include <glib.h>

#include <cstdint>
#include <cstring>

#include "platform/linux/x11/WindowProperties.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace linuxos {

namespace {
// Where no input method can be opened (a locale Xlib does not know), the characters of the
// Latin-1 and Unicode keysyms still come through.
int FallbackText(XEvent& event, char (&text)[8], KeySym& keysym) {
  char ignored[8];
  XLookupString(&event.xkey, ignored, sizeof ignored, &keysym, nullptr);
  explicit_bzero(ignored, sizeof ignored);
  gunichar c = 0;
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    c = static_cast<gunichar>(keysym);
  else if (keysym >= 0x1000100 && keysym <= 0x110FFFF)
    c = static_cast<gunichar>(keysym - 0x1000000);
  return c ? g_unichar_to_utf8(c, text) : 0;
}
}  // namespace

LockPrompt::LockPrompt(Session& session, std::string title)
    : session_(session), title_(title), card_(std::move(title)), kept_(session, [this] {
        Recreate();
      }) {}

LockPrompt::~LockPrompt() {
  Close();
  canvas_.reset();
  if (ic_) XDestroyIC(ic_);
  if (im_) XCloseIM(im_);
  if (window_) {
    session_.Events().Unlisten(window_);
    XErrorTrap trap(session_.X());
    XDestroyWindow(session_.X(), window_);
  }
}

void LockPrompt::Prepare(const std::string& firstQuestion) {
  Display* x = session_.X();
  // Xlib's own conversion of keys to text in the user's locale, without an input-method server
  // that could go away (or be another client's) while the screen is locked.
  XSetLocaleModifiers("@im=none");
  im_ = XOpenIM(x, nullptr, nullptr, nullptr);
  MakeWindow();
  question_ = firstQuestion;
  Layout();
  card_.Load();
}

void LockPrompt::MakeWindow() {
  Display* x = session_.X();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
  attributes.border_pixel = WhitePixel(x, DefaultScreen(x));
  attributes.override_redirect = True;
  attributes.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask | VisibilityChangeMask;
  window_ = XCreateWindow(x, session_.Root(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                          CopyFromParent,
                          CWBackPixel | CWBorderPixel | CWOverrideRedirect | CWEventMask,
                          &attributes);
  SetWindowName(session_.X(), window_, title_);
  XClassHint classHint{const_cast<char*>("tobble-screensaver"),
                       const_cast<char*>("Tobble-screensaver")};
  XSetClassHint(x, window_, &classHint);
  // A window manager asks before it closes the prompt, and is not obeyed.
  Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x, window_, &deleteWindow, 1);
  canvas_ = std::make_unique<XCanvas>(x, window_);
  if (im_) {
    if (ic_) XDestroyIC(ic_);
    ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                    window_, XNFocusWindow, window_, nullptr);
  }
  session_.Events().Listen(window_, [this](XEvent& event) { OnEvent(event); });
  if (place_.width > 0) {
    XMoveResizeWindow(x, window_, place_.x, place_.y, place_.width, place_.height);
    kept_.Keep(window_, place_);
  }
}

void LockPrompt::Recreate() {
  mapped_ = false;
  if (pushed_) {
    pushed_ = false;
    session_.PopPrompt(this);
  }
  session_.Events().Unlisten(window_);
  canvas_.reset();
  MakeWindow();
  if (open_) XMapRaised(session_.X(), window_);
}

void LockPrompt::Layout() {
  const ScreenArea primary = session_.Monitors().front();
  place_.width = card_.Width(question_, primary.width);
  place_.height = card_.Height();
  place_.x = primary.x + (primary.width - place_.width) / 2;
  place_.y = primary.y + (primary.height - place_.height) / 2;
  XMoveResizeWindow(session_.X(), window_, place_.x, place_.y, place_.width, place_.height);
  kept_.Keep(window_, place_);
}

void LockPrompt::Open() {
  answer_.Forget();
  told_.clear();
  open_ = true;
  session_.Events().RouteKeysTo([this](XEvent& event) { OnKey(event); });
  XErrorTrap trap(session_.X());
  kept_.SetShown(true);
  XMapRaised(session_.X(), window_);
}

void LockPrompt::Close() {
  if (!open_) return;
  open_ = false;
  answer_.Cancel();
  session_.Events().StopRoutingKeys();
  // The saver takes the keyboard back before the prompt leaves the screen: an unmapped window
  // loses its grab, and a key in between would reach whoever has the focus.
  if (pushed_) {
    pushed_ = false;
    session_.PopPrompt(this);
  }
  {
    XErrorTrap trap(session_.X());
    kept_.SetShown(false);
    XUnmapWindow(session_.X(), window_);
  }
  mapped_ = false;
  answer_.Forget();
  told_.clear();
}

bool LockPrompt::Grab(bool blankCursor) {
  return mapped_ && session_.GrabInput(window_, blankCursor) == GrabOutcome::Held;
}

void LockPrompt::OnEvent(XEvent& event) {
  // What another client did to the window (unmapped, moved, resized, reparented, destroyed) is
  // undone first.
  kept_.OnEvent(event);
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) Paint();
      break;
    case MapNotify:
      mapped_ = true;
      if (open_ && !pushed_) {
        pushed_ = true;
        session_.PushPrompt(this);
      }
      Paint();
      break;
    case UnmapNotify:
      // Taken off the screen (by us, or by another client and mapped again at once): the grab
      // went with it, and the saver holds the keyboard until the prompt is back.
      mapped_ = false;
      if (pushed_) {
        pushed_ = false;
        session_.PopPrompt(this);
      }
      break;
    case VisibilityNotify:
      if (open_ && event.xvisibility.state != VisibilityUnobscured) {
        XErrorTrap trap(session_.X());
        XRaiseWindow(session_.X(), window_);
      }
      break;
    default:
      // Close requests (WM_DELETE_WINDOW) among them: only the password closes the prompt.
      break;
  }
}

void LockPrompt::OnKey(XEvent& event) {
  if (event.type != KeyPress) return;
  char text[8] = {};
  KeySym keysym = NoSymbol;
  int bytes = 0;
  if (ic_) {
    Status status = 0;
    bytes = Xutf8LookupString(ic_, &event.xkey, text, sizeof text - 1, &keysym, &status);
    if (status != XLookupChars && status != XLookupBoth) bytes = 0;
  } else {
    bytes = FallbackText(event, text, keysym);
  }
  answer_.OnKey(static_cast<std::uint32_t>(keysym), text, bytes);
  explicit_bzero(text, sizeof text);
}

void LockPrompt::Paint() {
  if (!mapped_ || !canvas_) return;
  XErrorTrap trap(session_.X());
  canvas_->Put(forms::TRect{0, 0, place_.width, place_.height}, [&](cairo_t* cr) {
    card_.Paint(cr, place_.width, place_.height, question_, told_, answer_.Characters());
  });
  XFlush(session_.X());
}

}  // namespace linuxos
