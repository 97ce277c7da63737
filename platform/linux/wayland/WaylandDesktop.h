#pragma once
// The shared desktop state under Wayland, where a client sees no other client's windows, and
// the password, which the overlay cannot hold: with it on, the saver refuses to start.

#include <map>
#include <string>
#include <utility>

#include "platform/PasswordLatch.h"
#include "platform/Platform.h"
#include "platform/linux/Driver.h"
#include "platform/linux/Registry.h"
#include "platform/linux/wayland/Connection.h"

namespace linuxos {

class WaylandPasswords final : public platform::PasswordService {
 public:
  WaylandPasswords(Registry& registry, const DriverChoice& choice)
      : registry_(registry), choice_(choice) {}
  bool PasswordRequired() override;
  // A password switched on while the saver runs finds no prompt to ask it: nothing verifies it.
  std::optional<bool> VerifyPassword(platform::WindowHandle) override;
  // A dialog: X11's.
  bool ChangePassword(platform::WindowHandle) override;
  // The saver is about to cover the screen: with the password on it ends here, before anything
  // shows, saying that it cannot lock.
  void LockStarting();

 private:
  Registry& registry_;
  const DriverChoice& choice_;
  platform::PasswordLatch latch_;
};

class WaylandDesktop final : public platform::DesktopService {
 public:
  WaylandDesktop(Connection& connection, WaylandPasswords& passwords)
      : connection_(connection), passwords_(passwords) {}

  platform::WindowHandle FindWindowByCaption(const std::string&) override { return 0; }
  // The only window it is asked to show or hide is the application's, which never shows.
  void ShowWindow(platform::WindowHandle, int) override {}
  std::uint32_t GetWindowLong(platform::WindowHandle window, int index) override;
  void SetWindowLong(platform::WindowHandle window, int index, std::uint32_t value) override;
  // A preview's parent window: X11's.
  void SetParent(platform::WindowHandle child, platform::WindowHandle parent) override;
  void EnableWindow(platform::WindowHandle, bool) override {}
  void SetForegroundWindow(platform::WindowHandle) override {}
  platform::WindowHandle GetForegroundWindow() override { return 0; }
  void SetScreenSaverRunning(bool running) override;
  int ShowCursor(bool show) override;

  bool SaverRunning() const { return running_; }

 private:
  Connection& connection_;
  WaylandPasswords& passwords_;
  std::map<std::pair<platform::WindowHandle, int>, std::uint32_t> styles_;
  bool running_ = false;
  int cursorCounter_ = 0;
};

}  // namespace linuxos
