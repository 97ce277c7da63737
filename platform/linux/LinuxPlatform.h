#pragma once
// The program's services on Linux: X11 (GTK 3 for the dialogs), PAM and files.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/Clock.h"
#include "platform/linux/Driver.h"
#include "platform/linux/Files.h"
#include "platform/linux/Profiles.h"
#include "platform/linux/Registry.h"
#include "platform/linux/Security.h"
#include "platform/linux/Shell.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/x11/Desktop.h"
#include "platform/linux/x11/Monitors.h"
#include "platform/linux/x11/Passwords.h"
#include "platform/linux/x11/Session.h"
#include "platform/linux/x11/WindowSystem.h"
#include "platform/posix/FileGuard.h"

namespace linuxos {

class LinuxPlatform final : public platform::Platform {
 public:
  explicit LinuxPlatform(std::vector<std::string> arguments);
  ~LinuxPlatform() override;

  std::vector<std::string> Arguments() override { return arguments_; }
  platform::GuardService& Guard() override { return guard_; }
  platform::DesktopService& Desktop() override { return desktop_; }
  platform::WindowProcService& WindowProcs() override { return procs_; }
  platform::WindowSystem& Windows() override { return windows_; }
  platform::RegistryService& Registry() override { return registry_; }
  platform::ProfileService& Profiles() override { return profiles_; }
  platform::FileSystemService& Files() override { return files_; }
  platform::SecurityService& Security() override { return security_; }
  platform::ShellService& Shell() override { return shell_; }
  platform::PasswordService& Passwords() override { return passwords_; }
  platform::ClockService& Clock() override { return clock_; }
  platform::MonitorService& Monitors() override { return monitors_; }
  // One line on standard error.
  void ShowException(const std::string& message) override;

 private:
  // The locale, before anything reads the keyboard or formats a date.
  struct LocaleStart {
    LocaleStart();
  };
  // Set when a screen-saver host started us: it lends a window (0: the root window), and the
  // program runs its full-screen mode inside it.
  std::optional<unsigned long> host_;
  std::vector<std::string> arguments_;
  LocaleStart locale_;
  // Chosen before anything opens a display: a session that no driver of this build can serve
  // ends the program here.
  DriverChoice driver_;
  Session session_;
  linuxos::Monitors monitors_;
  linuxos::WindowProcs procs_;
  linuxos::WindowSystem windows_;
  linuxos::Registry registry_;
  linuxos::Passwords passwords_;
  linuxos::Desktop desktop_;
  posixos::FileGuard guard_;
  linuxos::Profiles profiles_;
  linuxos::Files files_;
  linuxos::Security security_;
  linuxos::Shell shell_;
  linuxos::Clock clock_;
};

}  // namespace linuxos
