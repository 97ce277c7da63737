#pragma once
// Other programs' windows and the shared desktop state, through Xlib and GDK.

#include <string>

#include "platform/Platform.h"
#include "platform/linux/x11/Passwords.h"
#include "platform/linux/x11/Session.h"
#include "platform/linux/x11/WindowSystem.h"

namespace linuxos {

class Desktop final : public platform::DesktopService {
 public:
  Desktop(Session& session, WindowSystem& windows, Passwords& passwords)
      : session_(session), windows_(windows), passwords_(passwords) {}

  platform::WindowHandle FindWindowByCaption(const std::string& caption) override;
  void ShowWindow(platform::WindowHandle window, int command) override;
  std::uint32_t GetWindowLong(platform::WindowHandle window, int index) override;
  void SetWindowLong(platform::WindowHandle window, int index, std::uint32_t value) override;
  void SetParent(platform::WindowHandle child, platform::WindowHandle parent) override;
  void EnableWindow(platform::WindowHandle window, bool enable) override;
  void SetForegroundWindow(platform::WindowHandle window) override;
  platform::WindowHandle GetForegroundWindow() override;
  // Turning it on starts a lock when the password is on (see Passwords::LockStarting).
  void SetScreenSaverRunning(bool running) override;
  int ShowCursor(bool show) override;

  // Whether the X server knows a window of that number.
  bool WindowExists(platform::WindowHandle window) const;

 private:
  std::string WindowName(XWindow window) const;
  XWindow FindByName(XWindow parent, const std::string& caption, int depth) const;
  XWindow ActiveWindowProperty() const;
  bool ManagerSupportsActiveWindow() const;

  Session& session_;
  WindowSystem& windows_;
  Passwords& passwords_;
};

}  // namespace linuxos
