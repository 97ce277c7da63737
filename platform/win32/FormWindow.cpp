/*
 * Keeps a native window in step with a form model and turns the window's messages into calls on
 * that model. The window is made on the first request for its handle; WM_NCCREATE ties it to its
 * FormWindow, and later messages find the object through that pointer. Model changes come in
 * through Changed, which leads to Sync: label sizes, then the frame, then the native children,
 * then an invalidated client area. Painting goes through a kept back buffer and reaches the screen
 * in one copy. RegisterWindowClass has to run before the first window is created.
 */
#include "platform/win32/FormWindow.h"

#include <windowsx.h>

#include "forms/Application.h"
#include "platform/win32/FormPainter.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Timings.h"
#include "platform/win32/WindowSystem.h"

namespace win32 {

namespace {
constexpr char kFormClass[] = "TobbleForm";
// The program's icon in the resources.
constexpr WORD kIconId = 1;

DWORD FrameStyle(forms::TFormBorderStyle border) {
  switch (border) {
    case forms::TFormBorderStyle::bsNone:
      return WS_POPUP;
    case forms::TFormBorderStyle::bsSingle:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case forms::TFormBorderStyle::bsSizeable:
      return WS_OVERLAPPEDWINDOW;
    case forms::TFormBorderStyle::bsDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU;
  }
  return WS_POPUP;
}

DWORD FrameExStyle(forms::TFormBorderStyle border) {
  return border == forms::TFormBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE : 0;
}
// The bits FrameExStyle can return. SyncFrame clears these before adding the new ones, so a form
// that stops being a dialog loses its dialog edge while bits such as WS_EX_TOPMOST survive. A bit
// added to FrameExStyle belongs here too.
constexpr DWORD kFrameExBits = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

// HandleAllocated is asked first because a FormWindow's Handle creates a missing window.
HWND WindowOf(forms::TForm* form) {
  return form && form->HandleAllocated() ? reinterpret_cast<HWND>(form->Handle()) : nullptr;
}

}  // namespace

FormWindow::FormWindow(WindowSystem& system, forms::TForm& form)
    : system_(system), form_(form), natives_(form, system.Graphics()) {}

// destroying_ is set first: DestroyWindow sends WM_DESTROY before it returns, and without the flag
// that message would reach OnDestroy and close the form from inside its peer's destructor. The
// owner is enabled while this window still exists, so that Windows can activate it next.
FormWindow::~FormWindow() {
  destroying_ = true;
  if (disabledOwner_) ::EnableWindow(disabledOwner_, TRUE);
  if (window_) ::DestroyWindow(window_);
}

// No background brush is set, since WM_ERASEBKGND is answered without erasing.
void FormWindow::RegisterWindowClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &FormWindow::WindowProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hIcon = ::LoadIconA(wc.hInstance, MAKEINTRESOURCEA(kIconId));
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kFormClass;
  ::RegisterClassExA(&wc);
}

FormWindow* FormWindow::OwningForm(HWND window) {
  // GA_PARENT climbs through parents and not owners, so a modal form does not resolve to the main
  // form that owns it.
  for (HWND w = window; w; w = ::GetAncestor(w, GA_PARENT)) {
    // A preview window lies inside another program's windows: only ours carry our pointer.
    DWORD process = 0;
    ::GetWindowThreadProcessId(w, &process);
    if (process != ::GetCurrentProcessId()) return nullptr;
    // One character longer than the class name needs, so that a longer name is not cut down to a
    // match: "TobbleFormX" arrives whole in 12 bytes and compares unequal, while 11 bytes would
    // leave "TobbleForm".
    char name[sizeof kFormClass + 1] = {};
    ::GetClassNameA(w, name, sizeof name);
    if (std::string(name) == kFormClass)
      return reinterpret_cast<FormWindow*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
  }
  return nullptr;
}

platform::WindowHandle FormWindow::Handle() {
  if (!window_) Create();
  return reinterpret_cast<platform::WindowHandle>(window_);
}

void FormWindow::Create() {
  // Without WS_CLIPCHILDREN the copy from the back buffer would paint over the native buttons.
  const DWORD style = FrameStyle(form_.BorderStyle()) | WS_CLIPCHILDREN;
  DWORD exStyle = FrameExStyle(form_.BorderStyle());
  if (form_.FormStyle() == forms::TFormStyle::fsStayOnTop) exStyle |= WS_EX_TOPMOST;
  // The model's bounds are the window's outer bounds. WM_NCCREATE stores this object with the
  // window and sets window_.
  ::CreateWindowExA(exStyle, kFormClass, form_.Caption().c_str(), style, form_.Left(), form_.Top(),
                    form_.Width(), form_.Height(), nullptr, nullptr, ::GetModuleHandleA(nullptr),
                    this);
  if (!window_) return;
  // Recorded before Sync so that SyncFrame finds the frame as wanted and does not set it again.
  applied_ = Applied{form_.BorderStyle(), form_.FormStyle(), form_.BoundsRect(), form_.Caption()};
  Sync();
}

platform::FrameSize FormWindow::FrameOf(const forms::TForm& form) {
  DWORD style = 0, exStyle = 0;
  const auto* peer = dynamic_cast<const FormWindow*>(form.Peer());
  if (peer && peer->window_) {
    // Another component may have given the window other styles (a preview takes its parent's).
    style = static_cast<DWORD>(::GetWindowLongPtrA(peer->window_, GWL_STYLE));
    exStyle = static_cast<DWORD>(::GetWindowLongPtrA(peer->window_, GWL_EXSTYLE));
  } else {
    style = FrameStyle(form.BorderStyle());
    exStyle = FrameExStyle(form.BorderStyle());
  }
  // Starting from an empty client area, the adjusted rectangle is the frame alone: if it grows to
  // {-3, -22, 3, 3}, the frame adds 6 to the width and 25 to the height.
  RECT outer{0, 0, 0, 0};
  ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  return platform::FrameSize{outer.right - outer.left, outer.bottom - outer.top};
}

bool FormWindow::IsChild() const {
  return window_ && (::GetWindowLongPtrA(window_, GWL_STYLE) & WS_CHILD) != 0;
}

void FormWindow::Changed() {
  // Changes the synchronisation itself makes (sizes of labels) need no second pass.
  if (!window_ || syncing_) return;
  Sync();
}

// Needs an existing window. The order matters for syncing_: it covers the label sizing, whose
// SetBounds calls change the model while it is being read.
void FormWindow::Sync() {
  syncing_ = true;
  SizeLabels();
  SyncFrame();
  natives_.Sync(window_);
  syncing_ = false;
  ::InvalidateRect(window_, nullptr, FALSE);
}

void FormWindow::SizeLabels() {
  // A label sized to its text takes the size of its one line, as the model leaves it to us.
  std::vector<forms::TControl*> pending(form_.Controls().begin(), form_.Controls().end());
  const WindowDc screen(nullptr);
  // A work list instead of recursion: containers push their own controls, so labels inside nested
  // panels are reached too.
  while (!pending.empty()) {
    forms::TControl* control = pending.back();
    pending.pop_back();
    if (auto* container = dynamic_cast<forms::TWinControl*>(control))
      pending.insert(pending.end(), container->Controls().begin(), container->Controls().end());
    auto* label = dynamic_cast<forms::TLabel*>(control);
    if (!label || !label->AutoSize) continue;
    // Measured in the font FontFor picks for this caption, so a fallback face counts with its own
    // widths.
    const SIZE size =
        TextSize(screen.Get(), system_.Graphics().FontFor(label->Font(), label->Caption()),
                 label->Caption());
    if (size.cx != label->Width() || size.cy != label->Height())
      label->SetBounds(label->Left(), label->Top(), size.cx, size.cy);
  }
}

void FormWindow::SyncFrame() {
  const Applied wanted{form_.BorderStyle(), form_.FormStyle(), form_.BoundsRect(), form_.Caption()};
  const bool child = IsChild();
  // An embedded form keeps the styles its embedding gave it.
  const bool frameChanged = !child && wanted.border != applied_.border;
  const bool layerChanged = !child && wanted.style != applied_.style;
  if (frameChanged) {
    // The style word also holds the window's state. Without these bits, a main form disabled by a
    // modal one would take input again after a change of border.
    const LONG_PTR kept = ::GetWindowLongPtrA(window_, GWL_STYLE) &
                          (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
    ::SetWindowLongPtrA(window_, GWL_STYLE, FrameStyle(wanted.border) | WS_CLIPCHILDREN | kept);
    const LONG_PTR ex =
        ::GetWindowLongPtrA(window_, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(kFrameExBits);
    ::SetWindowLongPtrA(window_, GWL_EXSTYLE, ex | FrameExStyle(wanted.border));
  }
  if (wanted.caption != applied_.caption) ::SetWindowTextA(window_, wanted.caption.c_str());
  if ((frameChanged || layerChanged || !(wanted.bounds == applied_.bounds)) &&
      !::IsIconic(window_)) {
    HWND after = nullptr;
    // Windows caches the frame's measurements; SWP_FRAMECHANGED makes it work them out again from
    // the new styles. SWP_NOZORDER, added below unless the layer changed, keeps a mere move from
    // raising the window.
    UINT flags = SWP_NOACTIVATE | (frameChanged ? SWP_FRAMECHANGED : 0);
    if (layerChanged)
      after = wanted.style == forms::TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST;
    else
      flags |= SWP_NOZORDER;
    ::SetWindowPos(window_, after, wanted.bounds.Left, wanted.bounds.Top, wanted.bounds.Width,
                   wanted.bounds.Height, flags);
  }
  applied_ = wanted;
}

void FormWindow::Show() {
  Handle();
  Sync();
  const bool child = IsChild();
  if (form_.Modal() && !child) {
    // A modal form belongs to the main form, which takes no input while it shows.
    HWND owner = WindowOf(forms::Application ? forms::Application->MainForm() : nullptr);
    // The main form may itself be the modal one, and a window cannot own itself.
    if (owner && owner != window_) {
      ::SetWindowLongPtrA(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
      // Only the form that did the disabling remembers the owner. If a second modal form opens
      // over a first, it finds the main form already disabled and keeps disabledOwner_ null, so
      // hiding the second does not free the main form while the first still shows.
      if (::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        disabledOwner_ = owner;
      }
    }
  }
  // A minimised or embedded form is shown without activation, so it does not pull the focus away
  // from another window or from its host.
  const bool minimized = form_.WindowState() == forms::TWindowState::wsMinimized;
  ::ShowWindow(window_, minimized ? SW_SHOWMINNOACTIVE : child ? SW_SHOWNA : SW_SHOW);
  if (!child && !minimized) {
    ::SetForegroundWindow(window_);
    FocusControl();
  }
  ::UpdateWindow(window_);
}

// The exchange clears disabledOwner_, so neither a second Hide nor the destructor enables the
// owner again.
void FormWindow::Hide() {
  if (!window_) return;
  // The owner comes back before this window goes, so that it is the one activated.
  HWND owner = std::exchange(disabledOwner_, nullptr);
  if (owner) ::EnableWindow(owner, TRUE);
  ::ShowWindow(window_, SW_HIDE);
  if (owner) ::SetForegroundWindow(owner);
}

void FormWindow::FocusControl() {
  // The remembered control may have been hidden since. With no native control to take it, the
  // focus goes to the form's window, where WM_CHAR feeds KeyPress.
  HWND target = lastFocus_ && ::IsWindowVisible(lastFocus_) ? lastFocus_ : natives_.FirstTabStop();
  ::SetFocus(target ? target : window_);
}

// Paints before returning: UpdateWindow sends WM_PAINT straight to the window procedure, so
// successive steps of a picture show one by one instead of merging into a single later paint.
void FormWindow::Repaint(const forms::TControl& control,
                         const std::optional<forms::TRect>& pictureArea) {
  if (!window_ || !::IsWindowVisible(window_)) return;
  const auto* image = dynamic_cast<const forms::TImage*>(&control);
  if (image && pictureArea) Timings::Get().PictureStep(*image, *pictureArea);
  const RECT area =
      image && pictureArea ? PictureAreaOnForm(*image, *pictureArea) : ControlRect(control);
  ::InvalidateRect(window_, &area, FALSE);
  ::UpdateWindow(window_);
}

LRESULT CALLBACK FormWindow::WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  FormWindow* self = nullptr;
  // Windows can send WM_GETMINMAXINFO even before WM_NCCREATE; the stored pointer is still null
  // then, and the default handling answers. window_ is set here because messages arrive before
  // CreateWindowExA returns.
  if (msg == WM_NCCREATE) {
    self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  } else {
    self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  if (msg == WM_NCDESTROY) ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  if (!self || self->destroying_ || msg == WM_NCDESTROY)
    return ::DefWindowProcA(window, msg, wparam, lparam);
  // Starts as 0, not nullopt: when a handler throws, the message counts as answered and does not
  // go on to the default handling.
  std::optional<LRESULT> result = 0;
  try {
    result = self->OnMessage(msg, wparam, lparam);
  } catch (const std::exception& e) {
    // Nothing may unwind through the system's frames; the application reports it instead.
    if (forms::Application) forms::Application->ShowException(e.what());
  }
  // A message sent from another thread is handled inside the loop's wait without being returned to
  // the loop, so the loop is woken separately.
  if (::InSendMessage()) self->system_.WakeLoop();
  return result ? *result : ::DefWindowProcA(window, msg, wparam, lparam);
}

std::optional<LRESULT> FormWindow::OnMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything, from a back buffer
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_PRINTCLIENT:
      PaintForm(reinterpret_cast<HDC>(wparam), form_, system_.Graphics());
      return 0;
    case WM_CHAR:
      form_.KeyPress(static_cast<char>(wparam));
      return 0;
    case WM_MOUSEMOVE:
      form_.MouseMove(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_LBUTTONUP:
      OnLeftButtonUp(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    // Outside the client area the default handling must choose, or the sizing arrows on the frame
    // would be lost.
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT && OnSetCursor()) return TRUE;
      break;
    // Kept from DefWindowProc, which would destroy the window at once; the model decides what
    // closing means.
    case WM_CLOSE:
      form_.Close();
      return 0;
    case WM_COMMAND:
      if (natives_.Command(LOWORD(wparam), HIWORD(wparam))) return 0;
      break;
    // The dialog manager asks this when Enter is pressed. The id goes in the low word and
    // DC_HASDEFID in the high one, so id 5 answers 0x534B0005; 0 means there is no default button.
    case DM_GETDEFID:
      if (const auto id = natives_.DefaultId()) return MAKELRESULT(*id, DC_HASDEFID);
      return 0;
    case WM_DRAWITEM:
      if (natives_.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      break;
    // Radio buttons ask for their colours with the STATIC message, not the BTN one.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (const LRESULT brush =
              OnControlColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)))
        return brush;
      break;
    // Not passed on, because DefWindowProc would put the focus on the form's window itself.
    case WM_ACTIVATE:
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

HDC BackBuffer::Prepare(HDC like, int width, int height) {
  // Both dimensions must fit. An 800 by 600 buffer serves 640 by 480, but a request for 640 by 700
  // replaces it with one of exactly that size.
  if (dc_ && size_.cx >= width && size_.cy >= height) return dc_.Get();
  // The context goes first, since GDI does not delete a bitmap that is still selected into one.
  dc_.Reset();
  bitmap_.Reset(::CreateCompatibleBitmap(like, width, height));
  if (!bitmap_) return nullptr;
  dc_.Reset(::CreateCompatibleDC(like));
  if (dc_) ::SelectObject(dc_.Get(), bitmap_.Get());
  size_ = SIZE{width, height};
  return dc_.Get();
}

void FormWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window_, &ps);
  const RECT area = ps.rcPaint;
  RECT client;
  ::GetClientRect(window_, &client);
  // Painted off screen first, so a wipe's band or a caption never flickers.
  if (HDC buffer =
          ::IsRectEmpty(&area) ? nullptr : buffer_.Prepare(dc, client.right, client.bottom)) {
    {
      // The context outlives this paint. Without restoring it, the clip rectangles of successive
      // paints would intersect and leave less and less to draw on.
      const SavedDc saved(buffer);
      ::IntersectClipRect(buffer, area.left, area.top, area.right, area.bottom);
      PaintForm(buffer, form_, system_.Graphics());
    }
    ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, buffer,
             area.left, area.top, SRCCOPY);
    Timings::Get().FramePainted();
  }
  ::EndPaint(window_, &ps);
}

void FormWindow::OnLeftButtonUp(int x, int y) {
  // Painted controls (labels, pictures) take their clicks here; native ones report their own.
  form_.MouseClick(x, y);
}

bool FormWindow::OnSetCursor() {
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(window_, &p);
  if (!form_.LinkAt(p.x, p.y)) return false;
  ::SetCursor(::LoadCursorA(nullptr, IDC_HAND));
  return true;
}

void FormWindow::OnActivate(bool active) {
  // As a dialog does: the control that had the focus gets it back when the form is active again.
  if (!active) {
    // Only a direct child is remembered; if the form's own window had the focus, the earlier
    // choice stands.
    HWND focus = ::GetFocus();
    if (focus && ::GetParent(focus) == window_) lastFocus_ = focus;
    return;
  }
  if (!::IsIconic(window_)) FocusControl();
}

LRESULT FormWindow::OnControlColour(HDC dc, HWND child) {
  const forms::TControl* control = natives_.ControlOf(child);
  if (!control) return 0;
  // The text background and the returned brush share one colour, or the caption would stand on a
  // strip of its own. The brush stays in Gdi's cache, so nobody deletes it here.
  const COLORREF background = Gdi::Colour(control->Color);
  ::SetBkColor(dc, background);
  ::SetTextColor(dc, Gdi::Colour(control->Font().Color));
  return reinterpret_cast<LRESULT>(system_.Graphics().Brush(background));
}

void FormWindow::OnDestroy() {
  // Cleared before Close, so that Hide, Changed and Repaint return at once if closing leads to
  // them, and the destructor does not destroy the window again. A later Handle creates a new one.
  window_ = nullptr;
  lastFocus_ = nullptr;
  // Not our doing: the window went with its parent, a preview host that discarded its preview.
  // The form closes as if asked to.
  form_.Close();
}

}  // namespace win32
