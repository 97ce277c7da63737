/*
 * Lists the monitors, covers them with black windows and passes on display changes. The
 * constructor registers both window classes, so a Monitors object has to exist before the first
 * cover is made. Each window keeps a pointer to its C++ object in GWLP_USERDATA, and the static
 * window procedures use it to reach the stored callbacks. Those callbacks run inside Report, which
 * hands a standard exception to the application. Dropping a cover, or setting an empty change
 * callback, destroys the window behind it.
 */
#include "platform/win32/Monitors.h"

#include <windowsx.h>

#include <exception>

#include "forms/Application.h"

namespace win32 {

namespace {
constexpr char kCoverClass[] = "TobbleCover";
constexpr char kWatchClass[] = "TobbleDisplayWatch";

// Nothing may unwind through the system's frames; the application reports it instead.
template <class F>
void Report(F&& deliver) {
  try {
    deliver();
  } catch (const std::exception& e) {
    if (forms::Application) forms::Application->ShowException(e.what());
  }
}

class Cover final : public platform::CoverWindow {
 public:
  Cover(const platform::Monitor& area, platform::CoverInput input) : input_(std::move(input)) {
    // A tool window that is never activated: the saver form keeps the keyboard and stays the
    // foreground window that the password prompt belongs to, and no taskbar button appears.
    ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, "",
                      WS_POPUP, area.left, area.top, area.width, area.height, nullptr, nullptr,
                      ::GetModuleHandleA(nullptr), this);
    // Creation has already run Proc, which filled in window_ at WM_NCCREATE. It is still null if
    // the window could not be made.
    if (window_) ::ShowWindow(window_, SW_SHOWNOACTIVATE);
  }
  ~Cover() override {
    if (window_) ::DestroyWindow(window_);
  }
  // The window holds this object's address, so the object must stay where it was built.
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

  static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
      auto* self = static_cast<Cover*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
      ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window_ = window;
    }
    auto* self = reinterpret_cast<Cover*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages before WM_NCCREATE or after WM_NCDESTROY have no object to go to.
    if (!self) return ::DefWindowProcA(window, msg, wparam, lparam);
    switch (msg) {
      case WM_SETCURSOR:
        ::SetCursor(nullptr);
        return TRUE;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_CHAR:
        Report([&] { self->input_.keyPress(static_cast<char>(wparam)); });
        return 0;
      case WM_MOUSEMOVE: {
        // The position arrives relative to the window, but the callback gets screen coordinates: x
        // = 10 on a cover whose left edge is at -1920 is reported as -1910.
        POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        ::ClientToScreen(window, &p);
        Report([&] { self->input_.mouseMove(p.x, p.y); });
        return 0;
      }
      case WM_NCDESTROY:
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        // The destructor then finds no handle and does not destroy a window that is already gone.
        self->window_ = nullptr;
        break;
      default:
        break;
    }
    return ::DefWindowProcA(window, msg, wparam, lparam);
  }

 private:
  platform::CoverInput input_;
  HWND window_ = nullptr;
};

void RegisterWindowClass(const char* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  ::RegisterClassExA(&wc);
}

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
  // A RECT's right and bottom edges are exclusive, so left -1920 and right 0 give a width of 1920.
  reinterpret_cast<std::vector<platform::Monitor>*>(list)->push_back(platform::Monitor{
      rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
  // FALSE would end the enumeration after this monitor.
  return TRUE;
}
}  // namespace

Monitors::Monitors() {
  // No class cursor: the pointer is not drawn over a cover.
  RegisterWindowClass(kCoverClass, &Cover::Proc,
                      static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  RegisterWindowClass(kWatchClass, &Monitors::WatchProc, nullptr);
}

// An empty callback destroys the watcher while this object is still whole, so WatchProc is never
// left with a stale pointer.
Monitors::~Monitors() { WatchDisplayChanges(nullptr); }

std::vector<platform::Monitor> Monitors::EnumMonitors() {
  std::vector<platform::Monitor> list;
  ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

std::unique_ptr<platform::CoverWindow> Monitors::CreateCover(const platform::Monitor& area,
                                                             platform::CoverInput input) {
  return std::make_unique<Cover>(area, std::move(input));
}

void Monitors::WatchDisplayChanges(std::function<void()> changed) {
  changed_ = std::move(changed);
  // A new callback given during a watch just replaces the old one; the window stays.
  if (changed_ && !watcher_) {
    watcher_ = ::CreateWindowExA(0, kWatchClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowLongPtrA(watcher_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  } else if (!changed_ && watcher_) {
    ::DestroyWindow(watcher_);
    watcher_ = nullptr;
  }
}

LRESULT CALLBACK Monitors::WatchProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Monitors*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self && msg == WM_DISPLAYCHANGE && self->changed_) {
    const auto changed = self->changed_;  // the report may stop the watch
    Report(changed);
  }
  return ::DefWindowProcA(window, msg, wparam, lparam);
}

}  // namespace win32
