#pragma once
// A driver with no display, for tests: the window half of the headless platform (windows are
// rows of a table, time is virtual, input is scripted, every call is recorded) under the Linux
// layer's own files, registry file, guard and log. It is built into the unit tests only.

#include "platform/headless/Headless.h"
#include "platform/linux/WindowDriver.h"

namespace linuxos {

class DummyDriver final : public WindowDriver {
 public:
  explicit DummyDriver(const DriverStart& start);

  // What a test scripts and reads back.
  headless::HeadlessPlatform& Screen() { return screen_; }
  const std::optional<unsigned long>& Host() const { return host_; }
  bool Dialogs() const { return dialogs_; }

  platform::DesktopService& Desktop() override { return screen_; }
  platform::WindowProcService& WindowProcs() override { return screen_; }
  platform::WindowSystem& Windows() override { return screen_; }
  platform::PasswordService& Passwords() override { return screen_; }
  platform::MonitorService& Monitors() override { return screen_; }
  std::string DisplayName() override { return ":dummy"; }
  bool SaverRunning() override { return screen_.screenSaverRunning; }
  bool ShowReport(const std::string& message) override;

 private:
  headless::HeadlessPlatform screen_;
  std::optional<unsigned long> host_;
  bool dialogs_;
};

}  // namespace linuxos
