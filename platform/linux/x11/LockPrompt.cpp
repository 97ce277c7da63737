#include "platform/linux/x11/LockPrompt.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/linux/x11/WindowProperties.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace linuxos {

namespace {
// A prompt left alone this long is cancelled, so the saver goes on and the screen stays locked.
constexpr guint kIdleTimeoutSeconds = 60;
constexpr const char* kHint = "Return: unlock   Escape: back";
constexpr int kPadding = 18;
constexpr int kGap = 10;
constexpr int kLeastWidth = 460;
constexpr int kBulletRadius = 5;
constexpr int kBulletPitch = 16;

// The saver's own look: black, with its captions' yellow and serif face.
const forms::TFont kTitleFont{"MS Serif", 22, true, false, forms::clYellow};
const forms::TFont kTextFont{"MS Serif", 16, false, false, forms::clYellow};
const forms::TFont kHintFont{"MS Serif", 13, false, false, forms::clYellow};
constexpr double kYellow[3] = {1.0, 1.0, 0.0};
constexpr double kPale[3] = {0.92, 0.92, 0.75};

void SetColour(cairo_t* cr, const double (&rgb)[3]) { cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]); }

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

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

LockPrompt::LockPrompt(Session& session, std::string title)
    : session_(session), title_(std::move(title)), kept_(session, [this] { Recreate(); }) {}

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
  // The fonts are found and loaded now, and the first paint's path through cairo is taken
  // while nobody waits for it.
  captions_.Load(kTitleFont);
  captions_.Load(kTextFont);
  captions_.Load(kHintFont);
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
  lineHeight_ = captions_.Text(kTextFont, "Ag").height;
  const int titleHeight = captions_.Text(kTitleFont, title_).height;
  const int hintHeight = captions_.Text(kHintFont, kHint).height;
  const int widest = std::max({captions_.Text(kTitleFont, title_).width,
                               captions_.Text(kTextFont, question_).width,
                               captions_.Text(kHintFont, kHint).width});
  const ScreenArea primary = session_.Monitors().front();
  place_.width = std::min(std::max(kLeastWidth, widest + 2 * kPadding), primary.width);
  place_.height = kPadding + titleHeight + kGap + lineHeight_ + kGap + (lineHeight_ + 12) + kGap +
                  lineHeight_ + kGap + hintHeight + kPadding;
  place_.x = primary.x + (primary.width - place_.width) / 2;
  place_.y = primary.y + (primary.height - place_.height) / 2;
  XMoveResizeWindow(session_.X(), window_, place_.x, place_.y, place_.width, place_.height);
  kept_.Keep(window_, place_);
}

void LockPrompt::Open() {
  Forget();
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
  state_ = State::Idle;
  StopIdleTimeout();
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
  Forget();
  told_.clear();
}

std::optional<Secret> LockPrompt::Ask(const std::string& question) {
  question_ = question;
  told_.clear();
  state_ = State::Waiting;
  Paint();
  RestartIdleTimeout();
  while (state_ == State::Waiting) g_main_context_iteration(nullptr, TRUE);
  StopIdleTimeout();
  std::optional<Secret> answer;
  if (state_ == State::Answered) answer.emplace(typed_);
  state_ = State::Idle;
  // Keys typed from here on belong to the next question, if PAM asks one.
  Forget();
  Paint();
  return answer;
}

void LockPrompt::Tell(const std::string& text) {
  told_ = text;
  Paint();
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
  if (state_ == State::Waiting) RestartIdleTimeout();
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
  switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
      if (state_ == State::Waiting) state_ = State::Answered;
      break;
    case XK_Escape:
      if (state_ == State::Waiting) state_ = State::Cancelled;
      break;
    case XK_BackSpace:
      DeleteLast();
      break;
    default:
      // Control characters (Tab, Delete...) are no part of a password typed here.
      if (bytes > 0 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F)
        Append(text, bytes);
      break;
  }
  explicit_bzero(text, sizeof text);
  Paint();
}

void LockPrompt::Append(const char* utf8, int bytes) {
  // A character that would not fit PAM whole is left out, as is all typed after it.
  if (typedBytes_ + bytes > kMostPamAnswerBytes) return;
  std::memcpy(typed_ + typedBytes_, utf8, bytes);
  typedBytes_ += bytes;
  typed_[typedBytes_] = '\0';
}

void LockPrompt::DeleteLast() {
  while (typedBytes_ > 0) {
    const char removed = typed_[--typedBytes_];
    typed_[typedBytes_] = '\0';
    if (!IsUtf8Continuation(removed)) break;
  }
}

void LockPrompt::Forget() {
  explicit_bzero(typed_, sizeof typed_);
  typedBytes_ = 0;
}

void LockPrompt::Paint() {
  if (!mapped_ || !canvas_) return;
  const std::size_t characters = static_cast<std::size_t>(
      std::count_if(typed_, typed_ + typedBytes_, [](char c) { return !IsUtf8Continuation(c); }));
  const int width = place_.width, height = place_.height;
  XErrorTrap trap(session_.X());
  canvas_->Put(forms::TRect{0, 0, width, height}, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    SetColour(cr, kYellow);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 1, 1, width - 2, height - 2);
    cairo_stroke(cr);
    double top = kPadding;
    captions_.DrawText(cr, kTitleFont, title_, kPadding, top);
    top += captions_.Text(kTitleFont, title_).height + kGap;
    SetColour(cr, kPale);
    captions_.DrawText(cr, kTextFont, question_, kPadding, top);
    top += lineHeight_ + kGap;
    // The answer's box: one bullet per character typed, never the characters. When they no
    // longer fit, the box shows the last ones.
    const double boxWidth = width - 2 * kPadding, boxHeight = lineHeight_ + 12;
    SetColour(cr, kYellow);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, kPadding + 0.5, top + 0.5, boxWidth - 1, boxHeight - 1);
    cairo_stroke(cr);
    const std::size_t fit = static_cast<std::size_t>(std::max(0.0, (boxWidth - 8) / kBulletPitch));
    for (std::size_t i = 0; i < std::min(characters, fit); ++i) {
      cairo_arc(cr, kPadding + 4 + kBulletPitch * (i + 0.5), top + boxHeight / 2, kBulletRadius, 0,
                2 * M_PI);
      cairo_fill(cr);
    }
    top += boxHeight + kGap;
    SetColour(cr, kPale);
    captions_.DrawText(cr, kTextFont, told_, kPadding, top);
    top += lineHeight_ + kGap;
    captions_.DrawText(cr, kHintFont, kHint, kPadding, top);
  });
  XFlush(session_.X());
}

void LockPrompt::RestartIdleTimeout() {
  StopIdleTimeout();
  idleTimeout_ = g_timeout_add_seconds(
      kIdleTimeoutSeconds,
      [](gpointer self) -> gboolean {
        auto* prompt = static_cast<LockPrompt*>(self);
        prompt->idleTimeout_ = 0;
        if (prompt->state_ == State::Waiting) prompt->state_ = State::Cancelled;
        return G_SOURCE_REMOVE;
      },
      this);
}

void LockPrompt::StopIdleTimeout() {
  if (idleTimeout_) g_source_remove(idleTimeout_);
  idleTimeout_ = 0;
}

}  // namespace linuxos
