#include "platform/linux/SaverWindow.h"

#include <unistd.h>

#include <algorithm>

#include "forms/Application.h"
#include "platform/linux/FormMessages.h"
#include "platform/linux/Keys.h"
#include "platform/linux/Rects.h"
#include "platform/linux/Timings.h"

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
}  // namespace

SaverWindow::SaverWindow(Session& session, WindowProcs& procs, forms::TForm& form)
    : session_(session),
      procs_(procs),
      form_(form),
      fullScreen_(IsFullScreen(form)),
      hosted_(fullScreen_ && session.Host() != 0) {}

SaverWindow::~SaverWindow() {
  if (syncIdle_) g_source_remove(syncIdle_);
  if (fontsIdle_) g_source_remove(fontsIdle_);
  if (!handle_) return;
  procs_.RemoveWindow(handle_);
  session_.Unregister(handle_);
  session_.Unlisten(handle_);
  session_.StopKeepingOnTop(handle_);
  if (hosted_) session_.Unlisten(session_.Host());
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

platform::WindowHandle SaverWindow::Handle() {
  if (handle_) return handle_;
  Display* x = session_.X();
  const forms::TRect bounds = form_.BoundsRect();
  const ScreenArea origin = Origin();
  XSetWindowAttributes attributes{};
  // The screen is covered the moment the window shows, before anything is painted.
  attributes.background_pixel = PixelOf(form_.Color);
  attributes.override_redirect = fullScreen_ && !hosted_ ? True : False;
  // The full-screen window paints as it maps; the exposure the map brings would paint it all
  // again, so it learns of exposures only from then on (see Show).
  attributes.event_mask = fullScreen_ ? EventMask() & ~ExposureMask : EventMask();
  attributes.bit_gravity = NorthWestGravity;
  if (hosted_) {
    // Told when the host resizes its window or destroys it.
    XSelectInput(x, session_.Host(), StructureNotifyMask);
    session_.Listen(session_.Host(), [this](XEvent& event) { OnHostEvent(event); });
  }
  const Window window = XCreateWindow(
      x, hosted_ ? session_.Host() : session_.Root(), origin.x + bounds.Left,
      origin.y + bounds.Top, std::max(bounds.Width, 1),
      std::max(bounds.Height, 1), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixel | CWOverrideRedirect | CWEventMask | CWBitGravity, &attributes);
  handle_ = static_cast<platform::WindowHandle>(window);
  applied_ = bounds;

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
  session_.Listen(window, [this](XEvent& event) { OnEvent(event); });
  session_.KeepOnTop(window, [this] {
    if (StaysOnTop()) Present();
  });
  procs_.AddWindow(handle_, [this](platform::TMessage& m) { OwnProcedure(m); });
  session_.Register(handle_, this);
  ApplyDecorations();
  return handle_;
}

GrabHolder* SaverWindow::FullScreenHolder() {
  return mapped_ && IsFullScreen(form_) && !hosted_ ? this : nullptr;
}

void SaverWindow::Show() {
  Handle();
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
  session_.SetTaskbarState(Handle(), tool, above);
}

void SaverWindow::Changed() {
  if (syncIdle_) return;
  // Before anything else that is idle, so that a change and its paint come together.
  syncIdle_ = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer self) -> gboolean {
        auto* window = static_cast<SaverWindow*>(self);
        window->syncIdle_ = 0;
        window->Sync();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void SaverWindow::Sync() {
  if (syncIdle_) g_source_remove(syncIdle_);
  syncIdle_ = 0;
  painter_.SizeLabels(form_);
  ApplyGeometry();
  ApplyDecorations();
  PaintNow(changes_.Damage(form_));
}

void SaverWindow::ApplyGeometry() {
  const forms::TRect bounds = form_.BoundsRect();
  if (!handle_ || bounds == applied_) return;
  applied_ = bounds;
  Display* x = session_.X();
  const int w = std::max(bounds.Width, 1), h = std::max(bounds.Height, 1);
  const ScreenArea origin = Origin();
  const int left = origin.x + bounds.Left, top = origin.y + bounds.Top;
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PMinSize | PMaxSize;
  hints.x = left, hints.y = top, hints.width = w, hints.height = h;
  hints.min_width = hints.max_width = w;
  hints.min_height = hints.max_height = h;
  XSetWMNormalHints(x, handle_, &hints);
  XMoveResizeWindow(x, handle_, left, top, w, h);
}

void SaverWindow::ApplyDecorations() {
  if (!handle_ || appliedCaption_ == form_.Caption()) return;
  appliedCaption_ = form_.Caption();
  session_.SetWindowName(handle_, form_.Caption());
}

void SaverWindow::PaintNow(const forms::TRect& r) {
  if (!mapped_) return;  // the window's exposure paints it
  // Only what lies on the window, which is as large as the form.
  const forms::TRect area = Intersection(r, forms::TRect{0, 0, form_.Width(), form_.Height()});
  if (area.Width <= 0 || area.Height <= 0) return;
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
  fontsIdle_ = g_idle_add(
      [](gpointer self) -> gboolean {
        auto* window = static_cast<SaverWindow*>(self);
        window->fontsIdle_ = 0;
        window->painter_.LoadFonts(window->form_);
        return G_SOURCE_REMOVE;
      },
      this);
}

void SaverWindow::Repaint(const forms::TControl& control,
                          const std::optional<forms::TRect>& pictureArea) {
  auto* image = dynamic_cast<const forms::TImage*>(&control);
  if (image && pictureArea) {
    painter_.PictureChanged(*image, *pictureArea);
    Timings::Get().PictureStep(control, *pictureArea);
    PaintNow(FormPainter::ScreenRectOf(*image, *pictureArea));
    return;
  }
  PaintNow(forms::TRect{control.FormLeft(), control.FormTop(), control.Width(), control.Height()});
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
  if (parent) session_.IgnoreXErrors();
  applied_ = forms::TRect{-1, -1, -1, -1};
  ApplyGeometry();
  return true;
}

bool SaverWindow::Grab(bool blankCursor) {
  return mapped_ && session_.GrabInput(handle_, blankCursor);
}

// ---- Input: every event becomes a message through the window's procedure chain ----

void SaverWindow::OnEvent(XEvent& event) {
  switch (event.type) {
    case KeyPress:
      OnKey(event);
      break;
    case MotionNotify:
      if (session_.InputEnabled(handle_))
        procs_.Send(handle_, WM_MOUSEMOVE, 0, PointParam(event.xmotion.x, event.xmotion.y));
      break;
    case ButtonRelease:
      if (event.xbutton.button == Button1 && session_.InputEnabled(handle_))
        procs_.Send(handle_, WM_LBUTTONUP, 0, PointParam(event.xbutton.x, event.xbutton.y));
      break;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == Intern(session_.X(), "WM_DELETE_WINDOW"))
        procs_.Send(handle_, platform::WM_SYSCOMMAND, SC_CLOSE, 0);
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
    case UnmapNotify:
      mapped_ = false;
      session_.UpdateGrab();
      break;
    case VisibilityNotify:
      // Whoever covers us is covered again, except a prompt of our own shown over the saver.
      if (event.xvisibility.state != VisibilityUnobscured && !session_.PromptUp() && StaysOnTop())
        Present();
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window != static_cast<Window>(handle_)) break;
      destroyed_ = true;
      mapped_ = false;
      // Only a preview or a hosted saver loses its window this way: with the window it lived in.
      if (foreignParent_ || hosted_) Session::EndWithWindow();
      break;
    default:
      break;
  }
}

void SaverWindow::OnHostEvent(XEvent& event) {
  if (event.type == DestroyNotify) Session::EndWithWindow();
  if (event.type != ConfigureNotify) return;
  const int width = event.xconfigure.width, height = event.xconfigure.height;
  if (width == session_.HostArea().width && height == session_.HostArea().height) return;
  session_.SetHostSize(width, height);
  form_.Resized(width, height);
}

void SaverWindow::OnKey(XEvent& event) {
  if (!session_.InputEnabled(handle_)) return;
  const unsigned c = KeyCharacter(event);
  if (c) procs_.Send(handle_, WM_CHAR, c, 0);
}

void SaverWindow::OwnProcedure(platform::TMessage& message) {
  HandleFormMessage(form_, procs_, handle_, message);
}

}  // namespace linuxos
