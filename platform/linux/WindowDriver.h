#pragma once
// What a window system gives the program: form windows and their loop, the window procedures,
// other programs' windows, the monitors and the password's prompt. Each window system fills
// this one table from its own folder (x11/); everything else on Linux (files, the registry
// file, PAM, the log) is the same under every driver and stays with LinuxPlatform.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/Driver.h"

namespace linuxos {

class Registry;

class WindowDriver {
 public:
  virtual ~WindowDriver() = default;

  virtual platform::DesktopService& Desktop() = 0;
  virtual platform::WindowProcService& WindowProcs() = 0;
  virtual platform::WindowSystem& Windows() = 0;
  virtual platform::PasswordService& Passwords() = 0;
  virtual platform::MonitorService& Monitors() = 0;
  // The file dialog, where the driver shows dialogs; nullptr where it shows none.
  virtual platform::FileDialogService* FileDialogs() { return nullptr; }

  // The display the program shows on: one saver runs per user and display.
  virtual std::string DisplayName() = 0;
  // The full-screen saver is up: nothing else may show over it.
  virtual bool SaverRunning() = 0;
  // Shows a report in a dialog; false where there is none to show it in (a mode without
  // dialogs, or inside a host, which owns the screen).
  virtual bool ShowReport(const std::string& message) = 0;
};

// What the program knows before it opens a display.
struct DriverStart {
  const DriverChoice& choice;
  // A screen-saver host lent us this window (0: the root window) to run the saver in.
  std::optional<unsigned long> host;
  // The mode shows dialogs: their toolkit is loaded now, before anything is on screen.
  bool dialogs = false;
  Registry& registry;
};

// Opens the chosen driver; a display that cannot be opened ends the program with a message.
using OpenDriverFunction = std::function<std::unique_ptr<WindowDriver>(const DriverStart&)>;

}  // namespace linuxos
