#pragma once
// Other programs' windows and the shared desktop state, through Xlib and GDK.

#include <functional>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/Session.h"
#include "platform/linux/WindowSystem.h"

namespace linuxos {

class Desktop final : public platform::DesktopService {
 public:
  Desktop(Session& session, WindowSystem& windows) : session_(session), windows_(windows) {}

  platform::WindowHandle FindWindowByCaption(const std::string& caption) override;
  void ShowWindow(platform::WindowHandle window, int command) override;
  std::uint32_t GetWindowLong(platform::WindowHandle window, int index) override;
  void SetWindowLong(platform::WindowHandle window, int index, std::uint32_t value) override;
  void SetParent(platform::WindowHandle child, platform::WindowHandle parent) override;
  void EnableWindow(platform::WindowHandle window, bool enable) override;
  void SetForegroundWindow(platform::WindowHandle window) override;
  platform::WindowHandle GetForegroundWindow() override;
  void SetScreenSaverRunning(bool running) override;
  int ShowCursor(bool show) override;

  // Runs as the full-screen saver turns the screen-saver-running flag on.
  std::function<void()> lockStarting;

  // Whether the X server knows a window of that number.
  bool WindowExists(platform::WindowHandle window) const;

 private:
  std::string WindowName(XWindow window) const;
  XWindow FindByName(XWindow parent, const std::string& caption, int depth) const;
  XWindow ActiveWindowProperty() const;
  bool ManagerSupportsActiveWindow() const;

  Session& session_;
  WindowSystem& windows_;
};

}  // namespace linuxos
