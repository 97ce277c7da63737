#pragma once
// The window system: form windows, the application's own window, timers, the message loop, the
// pause between wipe steps, the information box and the screen's measures.

#include "platform/win32/Win32Api.h"

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/Platform.h"
#include "platform/win32/Gdi.h"

namespace win32 {

class WindowSystem final : public platform::WindowSystem {
 public:
  WindowSystem();
  ~WindowSystem() override;
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  std::unique_ptr<forms::FormPeer> CreatePeer(forms::TForm& form) override;
  platform::WindowHandle ApplicationWindow() override;
  void SetApplicationTitle(const std::string& title) override;
  TimerId StartTimer(unsigned intervalMs, std::function<void()> tick) override;
  void StopTimer(TimerId id) override;
  void RunLoop(const std::function<bool()>& terminated) override;
  void ProcessMessages() override;
  void PostTask(std::function<void()> task) override;
  void Sleep(unsigned ms) override;
  std::int64_t MonotonicMicroseconds() override;
  void MessageBox(const std::string& text, const std::string& caption) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  int FormFontTextHeight() override;
  platform::FrameSize FormFrame(const forms::TForm& form) override;

  const std::string& Title() const { return title_; }
  Gdi& Graphics() { return gdi_; }
  // Makes a waiting message loop look at its termination test again: a handler that ran for a
  // message sent by another thread did so inside the wait, which a sent message does not end.
  void WakeLoop();

 private:
  static LRESULT CALLBACK UtilityProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  void OnTimer(UINT_PTR id);
  // Runs the oldest posted task; false when there is none.
  bool RunTask();
  void Dispatch(MSG& msg);

  Gdi gdi_;
  HWND utility_ = nullptr;      // message-only window: timers and wake-ups
  HWND application_ = nullptr;  // hidden, captioned with the application title
  std::string title_;
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR nextTimer_ = 1;
  std::deque<std::function<void()>> tasks_;
  bool fineTimerResolution_ = false;
  bool sleptSinceCheck_ = false;
  bool wakePending_ = false;
};

}  // namespace win32
