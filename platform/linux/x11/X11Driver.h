#pragma once
// The X11 driver: our own X connection (Session) and the services built on it.

#include "platform/linux/WindowDriver.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/x11/Desktop.h"
#include "platform/linux/x11/FileDialogs.h"
#include "platform/linux/x11/Monitors.h"
#include "platform/linux/x11/Passwords.h"
#include "platform/linux/x11/Session.h"
#include "platform/linux/x11/WindowSystem.h"

namespace linuxos {

class X11Driver final : public WindowDriver {
 public:
  explicit X11Driver(const DriverStart& start);

  platform::DesktopService& Desktop() override { return desktop_; }
  platform::WindowProcService& WindowProcs() override { return procs_; }
  platform::WindowSystem& Windows() override { return windows_; }
  platform::PasswordService& Passwords() override { return passwords_; }
  platform::MonitorService& Monitors() override { return monitors_; }
  platform::FileDialogService* FileDialogs() override { return &fileDialogs_; }
  std::string DisplayName() override;
  bool SaverRunning() override { return session_.SaverRunning(); }
  bool ShowReport(const std::string& message) override;

 private:
  Session session_;
  linuxos::Monitors monitors_;
  linuxos::WindowProcs procs_;
  linuxos::WindowSystem windows_;
  linuxos::Passwords passwords_;
  linuxos::Desktop desktop_;
  linuxos::FileDialogs fileDialogs_{session_};
};

}  // namespace linuxos
