#pragma once
// The Wayland driver: our own connection to the compositor and the services built on it. It
// runs the full-screen saver only (see ChooseDriver), and locks through the compositor's session
// lock.

#include "platform/linux/WindowDriver.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/wayland/Connection.h"
#include "platform/linux/wayland/OutputCovers.h"
#include "platform/linux/wayland/SessionLock.h"
#include "platform/linux/wayland/SurfacePrompt.h"
#include "platform/linux/wayland/WaylandDesktop.h"
#include "platform/linux/wayland/WaylandWindows.h"

namespace linuxos {

class WaylandDriver final : public WindowDriver {
 public:
  explicit WaylandDriver(const DriverStart& start);

  platform::DesktopService& Desktop() override { return desktop_; }
  platform::WindowProcService& WindowProcs() override { return procs_; }
  platform::WindowSystem& Windows() override { return windows_; }
  platform::PasswordService& Passwords() override { return passwords_; }
  platform::MonitorService& Monitors() override { return covers_; }
  std::string DisplayName() override;
  bool SaverRunning() override { return desktop_.SaverRunning(); }
  // No dialogs under Wayland: standard error and the user's log have the report.
  bool ShowReport(const std::string&) override { return false; }

 private:
  bool served_;
  Connection connection_;
  linuxos::WindowProcs procs_;
  SessionLock lock_;
  SurfacePrompt prompt_;
  WaylandWindows windows_;
  OutputCovers covers_;
  WaylandPasswords passwords_;
  WaylandDesktop desktop_;
};

}  // namespace linuxos
