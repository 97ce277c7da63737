#include "platform/win32/WindowSystem.h"

#include <mmsystem.h>

#include "forms/Application.h"
#include "platform/win32/FormWindow.h"
#include "platform/win32/Handles.h"

namespace win32 {

namespace {
constexpr char kUtilityClass[] = "TobbleUtility";
constexpr char kApplicationClass[] = "TobbleApplication";
constexpr UINT kWakeMessage = WM_APP + 1;
// Ids of timers the program starts count up from 1; this one is the window system's own.
constexpr UINT_PTR kResolutionTimer = 0x7FFF0000;
// How long the fine timer resolution outlives the last pause (a wipe pauses every few ms).
constexpr UINT kResolutionHoldMs = 500;
// The form font's text height at 96 pixels per inch, the resolution the forms are designed at.
constexpr int kDesignTextHeight = 13;

void RegisterPlainClass(const char* name, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = name;
  ::RegisterClassExA(&wc);
}

void ReportException(const std::exception& e) {
  if (forms::Application) forms::Application->ShowException(e.what());
}
}  // namespace

WindowSystem::WindowSystem() {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  RegisterPlainClass(kUtilityClass, &WindowSystem::UtilityProc);
  RegisterPlainClass(kApplicationClass, ::DefWindowProcA);
  FormWindow::RegisterWindowClass();
  utility_ = ::CreateWindowExA(0, kUtilityClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                               nullptr);
  ::SetWindowLongPtrA(utility_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The window other programs (and the screen-saver component) know the application by: never
  // shown, so it puts no button on the taskbar.
  application_ = ::CreateWindowExA(0, kApplicationClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   instance, nullptr);
}

WindowSystem::~WindowSystem() {
  if (fineTimerResolution_) ::timeEndPeriod(1);
  if (application_) ::DestroyWindow(application_);
  if (utility_) ::DestroyWindow(utility_);
}

std::unique_ptr<forms::FormPeer> WindowSystem::CreatePeer(forms::TForm& form) {
  return std::make_unique<FormWindow>(*this, form);
}

platform::WindowHandle WindowSystem::ApplicationWindow() {
  return reinterpret_cast<platform::WindowHandle>(application_);
}

void WindowSystem::SetApplicationTitle(const std::string& title) {
  title_ = title;
  ::SetWindowTextA(application_, title.c_str());
}

platform::WindowSystem::TimerId WindowSystem::StartTimer(unsigned intervalMs,
                                                         std::function<void()> tick) {
  const UINT_PTR id = nextTimer_++;
  timers_[id] = std::move(tick);
  ::SetTimer(utility_, id, intervalMs, nullptr);
  return static_cast<TimerId>(id);
}

void WindowSystem::StopTimer(TimerId id) {
  ::KillTimer(utility_, static_cast<UINT_PTR>(id));
  timers_.erase(static_cast<UINT_PTR>(id));
}

void WindowSystem::OnTimer(UINT_PTR id) {
  if (id == kResolutionTimer) {
    if (sleptSinceCheck_) {
      sleptSinceCheck_ = false;
    } else {
      ::KillTimer(utility_, kResolutionTimer);
      ::timeEndPeriod(1);
      fineTimerResolution_ = false;
    }
    return;
  }
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  auto tick = it->second;  // the tick may stop or restart its own timer
  try {
    tick();
  } catch (const std::exception& e) {
    ReportException(e);
  }
}

LRESULT CALLBACK WindowSystem::UtilityProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<WindowSystem*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self && msg == WM_TIMER) {
    self->OnTimer(wparam);
    return 0;
  }
  if (self && msg == kWakeMessage) {
    self->wakePending_ = false;
    return 0;
  }
  return ::DefWindowProcA(window, msg, wparam, lparam);
}

void WindowSystem::WakeLoop() {
  if (wakePending_) return;
  wakePending_ = ::PostMessageA(utility_, kWakeMessage, 0, 0) != FALSE;
}

void WindowSystem::Dispatch(MSG& msg) {
  FormWindow* form = FormWindow::OwningForm(msg.hwnd);
  if (form && form->WantsDialogKeys() && ::IsDialogMessageA(form->Window(), &msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
}

void WindowSystem::RunLoop(const std::function<bool()>& terminated) {
  MSG msg;
  while (!terminated()) {
    if (RunTask()) continue;
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // Leave the quit request for the loops this one is nested in.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got == -1) return;
    Dispatch(msg);
  }
}

void WindowSystem::ProcessMessages() {
  while (RunTask()) {
  }
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

void WindowSystem::PostTask(std::function<void()> task) {
  tasks_.push_back(std::move(task));
  WakeLoop();  // a loop waiting for a message looks at its tasks again
}

bool WindowSystem::RunTask() {
  // Before the loop looks at its messages at all, as a message sent by another program would be
  // handled inside that look, ahead of anything posted. A form shown before has painted already
  // (Show updates it).
  if (tasks_.empty()) return false;
  auto task = std::move(tasks_.front());
  tasks_.pop_front();
  // A wait for nothing lets what was painted reach the screen before the task runs: under Wine
  // painting goes out only when the thread waits or finds its queue empty.
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0);
  try {
    task();
  } catch (const std::exception& e) {
    ReportException(e);
  }
  return true;
}

void WindowSystem::Sleep(unsigned ms) {
  // The default timer resolution (15.6 ms) would stretch every short pause of a wipe threefold.
  // The finer one costs power, so it lasts only while pauses keep coming.
  if (!fineTimerResolution_) {
    ::timeBeginPeriod(1);
    fineTimerResolution_ = true;
    ::SetTimer(utility_, kResolutionTimer, kResolutionHoldMs, nullptr);
  }
  sleptSinceCheck_ = true;
  // A wait that dispatches nothing, where Sleep would do: under Wine a window's painting
  // reaches the screen only when the thread waits or finds its queue empty (a paint alone
  // reaches it at most every 50 ms), so with Sleep only the steps followed by a dispatch of
  // pending messages were ever seen. Waiting for no message type returns after `ms` as Sleep.
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, 0);
}

std::int64_t WindowSystem::MonotonicMicroseconds() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<std::int64_t>(now.QuadPart / frequency * 1000000 +
                                   now.QuadPart % frequency * 1000000 / frequency);
}

void WindowSystem::MessageBox(const std::string& text, const std::string& caption) {
  ::MessageBoxA(nullptr, text.c_str(), caption.c_str(),
                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST);
}

int WindowSystem::ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }
int WindowSystem::ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

platform::FrameSize WindowSystem::FormFrame(const forms::TForm& form) {
  return FormWindow::FrameOf(form);
}

int WindowSystem::FormFontTextHeight() {
  const WindowDc screen(nullptr);
  return ::MulDiv(kDesignTextHeight, ::GetDeviceCaps(screen.Get(), LOGPIXELSY), 96);
}

}  // namespace win32
