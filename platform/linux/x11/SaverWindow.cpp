#include "platform/linux/x11/SaverWindow.h"

#include <unistd.h>

#include <algorithm>

#include "forms/Application.h"
#include "platform/linux/EndWithWindow.h"
#include "platform/linux/FormMessages.h"
#include "platform/linux/Log.h"
#include "platform/linux/Rects.h"
#include "platform/linux/Timings.h"
#include "platform/linux/x11/Keys.h"
#include "platform/linux/x11/WindowProperties.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace linuxos {

namespace {
constexpr long kEventMask = KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | ExposureMask | StructureNotifyMask |
                            VisibilityChangeMask;

bool IsFullScreen(const forms::TForm& form) {
  return form.BorderStyle() == forms::TFormBorderStyle::bsNone &&
         form.WindowState() == forms::TWindowState::wsMaximized;
}

// The pixel of a model colour on a true-colour screen.
unsigned long PixelOf(forms::TColor color) {
  if (color & 0x80000000) color = Palette{}.face;
  return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

Atom Intern(Display* x, const char* name) { return XInternAtom(x, name, False); }

// What the saver shows, logs and reports while it cannot lock the screen.
constexpr const char* kKeyboardTaken =
    "The screen is not locked: another program holds the keyboard.";
constexpr const char* kPointerTaken =
    "The screen is not locked: another program holds the pointer.";

// The status file says once that a lock did not take: whoever looks for why the screen was open
// finds it there, and the user's log has every time.
void ReportInStatusFile(const std::string& text) {
  try {
    if (const auto& report = platform::Services().reportFailure) report(text);
  } catch (const std::exception& e) {
    LogError(e.what());
  }
}
}  // namespace

SaverWindow::SaverWindow(Session& session, WindowProcs& procs, forms::TForm& form)
    : session_(session),
      procs_(procs),
      form_(form),
      fullScreen_(IsFullScreen(form)),
      hosted_(fullScreen_ && session.Host() != 0),
      kept_(session, [this] { Recreate(); }) {
  if (fullScreen_ && !hosted_) SurviveXErrors();
}

SaverWindow::~SaverWindow() {
  if (!handle_) return;
  procs_.RemoveWindow(handle_);
  session_.Unregister(handle_);
  session_.Events().Unlisten(handle_);
  session_.StopKeepingOnTop(handle_);
  if (hosted_) session_.Events().Unlisten(session_.Host());
  canvas_.reset();
  if (!destroyed_) {
    // A window whose parent is already gone answers with an error.
    XErrorTrap trap(session_.X());
    XDestroyWindow(session_.X(), handle_);
  }
  XFlush(session_.X());
}

bool SaverWindow::StaysOnTop() const {
  // Stay-on-top without a window manager: only over the screen, not inside another's window.
  return form_.FormStyle() == forms::TFormStyle::fsStayOnTop && !foreignParent_ && !hosted_;
}

long SaverWindow::EventMask() const {
  // Keys and the pointer over a host's window are the host's.
  return hosted_ ? ExposureMask | StructureNotifyMask : kEventMask;
}

ScreenArea SaverWindow::Origin() {
  // A top-level form's coordinates count from the primary monitor's top left.
  if (hosted_ || foreignParent_) return ScreenArea{};
  return session_.Monitors().front();
}

ScreenArea SaverWindow::Place() {
  const forms::TRect bounds = form_.BoundsRect();
  const ScreenArea origin = Origin();
  return ScreenArea{origin.x + bounds.Left, origin.y + bounds.Top, std::max(bounds.Width, 1),
                    std::max(bounds.Height, 1)};
}

XWindow SaverWindow::MakeWindow() {
  Display* x = session_.X();
  const ScreenArea place = Place();
  XSetWindowAttributes attributes{};
  // The screen is covered the moment the window shows, before anything is painted.
  attributes.background_pixel = PixelOf(form_.Color);
  attributes.override_redirect = fullScreen_ && !hosted_ ? True : False;
  // The full-screen window paints as it maps; the exposure the map brings would paint it all
  // again, so it learns of exposures only from then on (see Show).
  attributes.event_mask = fullScreen_ ? EventMask() & ~ExposureMask : EventMask();
  attributes.bit_gravity = NorthWestGravity;
  const Window window = XCreateWindow(
      x, hosted_ ? session_.Host() : session_.Root(), place.x, place.y, place.width,
      place.height, 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixel | CWOverrideRedirect | CWEventMask | CWBitGravity, &attributes);
  applied_ = form_.BoundsRect();
  if (Kept()) kept_.Keep(window, place);

  XClassHint classHint{const_cast<char*>("tobble-screensaver"),
                       const_cast<char*>("Tobble-screensaver")};
  XSetClassHint(x, window, &classHint);
  Atom deleteWindow = Intern(x, "WM_DELETE_WINDOW");
  XSetWMProtocols(x, window, &deleteWindow, 1);
  const long pid = getpid();
  XChangeProperty(x, window, Intern(x, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  if (!fullScreen_) {
    // A window manager draws no frame around it (flags: decorations; decorations: none).
    const long motifHints[5] = {2, 0, 0, 0, 0};
    const Atom motif = Intern(x, "_MOTIF_WM_HINTS");
    XChangeProperty(x, window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motifHints), 5);
  }
  canvas_ = std::make_unique<XCanvas>(x, window);
  return window;
}

platform::WindowHandle SaverWindow::Handle() {
  if (handle_) return handle_;
  if (hosted_) {
    // Told when the host resizes its window or destroys it.
    XSelectInput(session_.X(), session_.Host(), StructureNotifyMask);
    session_.Events().Listen(session_.Host(), [this](XEvent& event) { OnHostEvent(event); });
  }
  const XWindow window = MakeWindow();
  handle_ = static_cast<platform::WindowHandle>(window);
  session_.Events().Listen(window, [this](XEvent& event) { OnEvent(event); });
  session_.KeepOnTop(window, [this] {
    if (StaysOnTop()) Present();
  });
  procs_.AddWindow(handle_, [this](platform::TMessage& m) { OwnProcedure(m); });
  session_.Register(handle_, this);
  ApplyDecorations();
  return handle_;
}

void SaverWindow::Recreate() {
  const platform::WindowHandle old = handle_;
  canvas_.reset();
  handle_ = static_cast<platform::WindowHandle>(MakeWindow());
  session_.Renumber(static_cast<XWindow>(old), static_cast<XWindow>(handle_));
  procs_.Renumber(old, handle_);
  appliedCaption_.reset();
  ApplyDecorations();
  if (kept_.Shown()) Show();  // painted whole, and the grab taken again
  ApplyCursor();
}

GrabHolder* SaverWindow::FullScreenHolder() {
  return mapped_ && IsFullScreen(form_) && !hosted_ ? this : nullptr;
}

void SaverWindow::Show() {
  Handle();
  if (Kept()) kept_.SetShown(true);
  Sync();
  XMapRaised(session_.X(), handle_);
  if (fullScreen_ && !mapped_) {
    // An override-redirect window on the root is on screen the moment the server maps it: the
    // first frame goes out now rather than a round trip later, at the exposure the map brings,
    // and the keyboard is taken right after it.
    mapped_ = true;
    PaintNow(forms::TRect{0, 0, form_.Width(), form_.Height()});
    XSelectInput(session_.X(), handle_, EventMask());
    session_.UpdateGrab();
  }
  XFlush(session_.X());
}

void SaverWindow::Hide() {
  if (!handle_) return;
  if (Kept()) kept_.SetShown(false);
  Display* x = session_.X();
  XWithdrawWindow(x, handle_, DefaultScreen(x));
  XFlush(x);
}

void SaverWindow::SetVisible(bool visible) {
  if (visible)
    Show();
  else
    Hide();
}

void SaverWindow::Present() {
  if (!handle_) return;
  XRaiseWindow(session_.X(), handle_);
  XFlush(session_.X());
}

void SaverWindow::SetTaskbarHints(bool tool, bool above) {
  SetTaskbarState(session_.X(), Handle(), tool, above);
}

void SaverWindow::Changed() { sync_.WhenIdle(); }

void SaverWindow::Sync() {
  sync_.Cancel();
  painter_.SizeLabels(form_);
  ApplyGeometry();
  ApplyDecorations();
  PaintNow(changes_.Damage(form_));
}

void SaverWindow::ApplyGeometry() {
  const forms::TRect bounds = form_.BoundsRect();
  if (!handle_ || bounds == applied_) return;
  applied_ = bounds;
  const ScreenArea place = Place();
  if (Kept()) kept_.Place(place);
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PMinSize | PMaxSize;
  hints.x = place.x, hints.y = place.y, hints.width = place.width, hints.height = place.height;
  hints.min_width = hints.max_width = place.width;
  hints.min_height = hints.max_height = place.height;
  Display* x = session_.X();
  XSetWMNormalHints(x, handle_, &hints);
  XMoveResizeWindow(x, handle_, place.x, place.y, place.width, place.height);
}

void SaverWindow::ApplyDecorations() {
  if (!handle_ || appliedCaption_ == form_.Caption()) return;
  appliedCaption_ = form_.Caption();
  SetWindowName(session_.X(), handle_, form_.Caption());
}

void SaverWindow::PaintNow(const forms::TRect& r) {
  if (!mapped_) return;  // the window's exposure paints it
  // Only what lies on the window, which is as large as the form.
  const forms::TRect area = Intersection(r, forms::TRect{0, 0, form_.Width(), form_.Height()});
  if (area.Width <= 0 || area.Height <= 0) return;
  if (notice_) {
    canvas_->Put(area, [this](cairo_t* cr) { PaintNotice(cr); });
    XFlush(session_.X());
    return;
  }
  // The form's bare colour is filled in by the server; only what shows more travels as pixels.
  const std::vector<forms::TRect> painted = painter_.PaintedAreas(form_, area);
  for (const forms::TRect& bare : Subtract(area, painted))
    canvas_->Fill(bare, PixelOf(form_.Color));
  for (const forms::TRect& part : painted) {
    XCanvas::RowWriter rows;
    if (auto picture = FormPainter::PlainPictureAt(form_, part))
      rows = [&part, picture](int top, int count, std::uint32_t* out) {
        FormPainter::CopyRows(*picture, part.Width, top, count, out);
      };
    canvas_->Put(part, [this](cairo_t* cr) { painter_.Paint(cr, form_); }, rows);
  }
  XFlush(session_.X());
  if (!framed_) {
    framed_ = true;
    Timings::Get().FramePainted();
    AfterFirstFrame();
  }
}

void SaverWindow::AfterFirstFrame() {
  // Neither the cursor (which loads the cursor themes' library) nor the fonts (which the first
  // caption needs, a tick later) stand between the start and the first frame.
  ApplyCursor();
  fonts_.WhenIdle();
}

void SaverWindow::Repaint(const forms::TControl& control,
                         const std::optional<forms::TRect>& pictureArea) {
  PaintNow(painter_.RepaintArea(control, pictureArea));
}

void SaverWindow::ApplyCursor() {
  // Over a host's window the cursor is the host's.
  if (!handle_ || !framed_ || hosted_) return;
  if (session_.CursorHidden())
    XDefineCursor(session_.X(), handle_, session_.BlankCursor());
  else
    XUndefineCursor(session_.X(), handle_);
  XFlush(session_.X());
}

bool SaverWindow::Reparent(platform::WindowHandle parent) {
  Handle();
  Display* x = session_.X();
  {
    XErrorTrap trap(x);
    if (parent) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(x, static_cast<Window>(parent), &attributes)) return false;
    }
    XReparentWindow(x, handle_, parent ? static_cast<Window>(parent) : session_.Root(), 0, 0);
    if (trap.Pop() != 0) return false;
  }
  foreignParent_ = static_cast<XWindow>(parent);
  // The parent belongs to another program and may go away at any moment; X then reports an
  // error for whatever we were drawing or asking about our window, which must not end the
  // program: it ends cleanly once it learns that its window is gone.
  if (parent) IgnoreXErrors();
  applied_ = forms::TRect{-1, -1, -1, -1};
  ApplyGeometry();
  return true;
}

bool SaverWindow::Grab(bool blankCursor) {
  if (!mapped_) return false;
  const GrabOutcome outcome = session_.GrabInput(handle_, blankCursor);
  ShowHeld(outcome == GrabOutcome::Held,
           outcome == GrabOutcome::PointerTaken ? kPointerTaken : kKeyboardTaken);
  return outcome == GrabOutcome::Held;
}

void SaverWindow::ShowHeld(bool held, const char* notice) {
  if (held == !notice_) return;
  if (!held && !(session_.passwordOn && session_.passwordOn())) return;
  notice_ = held ? nullptr : notice;
  if (notice_) {
    LogError(notice_);
    if (!noticeReported_) {
      noticeReported_ = true;
      ReportInStatusFile(notice_);
    }
  }
  PaintNow(forms::TRect{0, 0, form_.Width(), form_.Height()});
}

void SaverWindow::PaintNotice(cairo_t* cr) {
  const double width = form_.Width(), height = form_.Height();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, std::min(24.0, width / 40));
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, notice_, &extents);
  cairo_move_to(cr, (width - extents.width) / 2 - extents.x_bearing,
                (height - extents.height) / 2 - extents.y_bearing);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_show_text(cr, notice_);
}

// ---- Input: every event becomes a message through the window's procedure chain ----

void SaverWindow::OnEvent(XEvent& event) {
  if (event.type == DestroyNotify && event.xdestroywindow.window != static_cast<Window>(handle_))
    return;
  if (event.type == DestroyNotify || event.type == UnmapNotify) {
    mapped_ = false;
    session_.UpdateGrab();
  }
  // What another client did to the window is undone before anything else.
  if (Kept()) {
    kept_.OnEvent(event);
    if (event.type == DestroyNotify) return;
  }
  switch (event.type) {
    case KeyPress:
      OnKey(event);
      break;
    case MotionNotify:
      if (session_.Windows().InputEnabled(handle_))
        procs_.Send(handle_, platform::WM_MOUSEMOVE, 0, PointParam(event.xmotion.x, event.xmotion.y));
      break;
    case ButtonRelease:
      if (event.xbutton.button == Button1 && session_.Windows().InputEnabled(handle_))
        procs_.Send(handle_, platform::WM_LBUTTONUP, 0, PointParam(event.xbutton.x, event.xbutton.y));
      break;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == Intern(session_.X(), "WM_DELETE_WINDOW"))
        procs_.Send(handle_, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
      break;
    case Expose:
      exposed_ = Union(exposed_, forms::TRect{event.xexpose.x, event.xexpose.y,
                                              event.xexpose.width, event.xexpose.height});
      if (event.xexpose.count == 0) {
        PaintNow(exposed_);
        exposed_ = forms::TRect{};
      }
      break;
    case MapNotify:
      mapped_ = true;
      session_.UpdateGrab();
      break;
    case VisibilityNotify:
      if (event.xvisibility.state != VisibilityUnobscured) session_.Covered(handle_);
      break;
    case DestroyNotify:
      destroyed_ = true;
      // A preview or a hosted saver ends with the window it lived in.
      if (foreignParent_ || hosted_) EndWithWindow();
      break;
    default:
      break;
  }
}

void SaverWindow::OnHostEvent(XEvent& event) {
  if (event.type == DestroyNotify) EndWithWindow();
  if (event.type != ConfigureNotify) return;
  const int width = event.xconfigure.width, height = event.xconfigure.height;
  if (width == session_.HostArea().width && height == session_.HostArea().height) return;
  session_.SetHostSize(width, height);
  form_.Resized(width, height);
}

void SaverWindow::OnKey(XEvent& event) {
  if (!session_.Windows().InputEnabled(handle_)) return;
  const unsigned c = KeyCharacter(event);
  if (c) procs_.Send(handle_, platform::WM_CHAR, c, 0);
}

void SaverWindow::OwnProcedure(platform::TMessage& message) {
  HandleFormMessage(form_, procs_, handle_, message);
}

}  // namespace linuxos
