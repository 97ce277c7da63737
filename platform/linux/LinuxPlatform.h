#pragma once
// The program's services on Linux: the window system's through the driver chosen at start,
// and the rest (files, the registry file, PAM) the same under every driver.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/Clock.h"
#include "platform/linux/Driver.h"
#include "platform/linux/Files.h"
#include "platform/linux/Log.h"
#include "platform/linux/Photos.h"
#include "platform/linux/Profiles.h"
#include "platform/linux/Registry.h"
#include "platform/linux/Security.h"
#include "platform/linux/Shell.h"
#include "platform/linux/Text.h"
#include "platform/linux/WindowDriver.h"
#include "platform/posix/FileGuard.h"

namespace linuxos {

class LinuxPlatform final : public platform::Platform {
 public:
  // `open` opens the driver `ChooseDriver` picked (the table of this build's drivers, which
  // says whether it has the Wayland one).
  LinuxPlatform(std::vector<std::string> arguments, const OpenDriverFunction& open,
                bool waylandBuilt = false);
  ~LinuxPlatform() override;

  std::vector<std::string> Arguments() override { return arguments_; }
  platform::GuardService& Guard() override { return guard_; }
  platform::DesktopService& Desktop() override { return driver_->Desktop(); }
  platform::WindowProcService& WindowProcs() override { return driver_->WindowProcs(); }
  platform::WindowSystem& Windows() override { return driver_->Windows(); }
  platform::RegistryService& Registry() override { return registry_; }
  platform::ProfileService& Profiles() override { return profiles_; }
  platform::FileSystemService& Files() override { return files_; }
  platform::SecurityService& Security() override { return security_; }
  platform::ShellService& Shell() override { return shell_; }
  platform::PasswordService& Passwords() override { return driver_->Passwords(); }
  platform::ClockService& Clock() override { return clock_; }
  platform::MonitorService& Monitors() override { return driver_->Monitors(); }
  platform::PhotoService& Photos() override { return photos_; }
  platform::TextService& Text() override { return text_; }
  platform::FileDialogService& FileDialogs() override;
  // One line on standard error.
  void ShowException(const std::string& message) override;
  void LogLine(const std::string& line) override { LogError(line); }
  void PictureChangeTiming(std::optional<double> readyMsBefore) override;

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
  DriverChoice choice_;
  linuxos::Registry registry_;
  std::unique_ptr<WindowDriver> driver_;
  posixos::FileGuard guard_;
  linuxos::Profiles profiles_;
  linuxos::Files files_;
  linuxos::Security security_;
  linuxos::Shell shell_;
  linuxos::Photos photos_;
  linuxos::Text text_;
  linuxos::Clock clock_;
};

}  // namespace linuxos
