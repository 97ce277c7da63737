#pragma once
// The shared desktop state under Wayland, where a client sees no other client's windows, and
// the password: with it on, the saver locks the session through the compositor, or refuses to
// start where the compositor offers no session lock.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/PasswordLatch.h"
#include "platform/Platform.h"
#include "platform/linux/Driver.h"
#include "platform/linux/Pam.h"
#include "platform/linux/Registry.h"
#include "platform/linux/wayland/Connection.h"
#include "platform/linux/wayland/SessionLock.h"
#include "platform/linux/wayland/SurfacePrompt.h"

namespace linuxos {

class WaylandPasswords final : public platform::PasswordService {
 public:
  WaylandPasswords(Registry& registry, const DriverChoice& choice, SessionLock& lock,
                   SurfacePrompt& prompt)
      : registry_(registry), choice_(choice), lock_(lock), prompt_(prompt) {}
  bool PasswordRequired() override;
  // Never nullopt while the session is locked: a lock whose check cannot run stays locked. On
  // the right password the session is unlocked here.
  std::optional<bool> VerifyPassword(platform::WindowHandle) override;
  // A dialog: X11's.
  bool ChangePassword(platform::WindowHandle) override;
  // The saver is about to cover the screen. With the password on, PAM and the prompt are made
  // ready and the session lock is taken now; where that cannot be, the program says why and
  // ends before anything shows.
  void LockStarting();

 private:
  Registry& registry_;
  const DriverChoice& choice_;
  SessionLock& lock_;
  SurfacePrompt& prompt_;
  platform::PasswordLatch latch_;
  std::unique_ptr<PamLock> pam_;
  bool asking_ = false;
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
