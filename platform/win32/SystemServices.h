#pragma once
// The services that are thin over one Win32 call each (or a short fixed sequence of them). Each
// class is implemented in the file named after it.

#include <functional>
#include <string>

#include "platform/PasswordLatch.h"
#include "platform/Platform.h"

namespace win32 {

class Guard final : public platform::GuardService {
 public:
  Result CreateGuard(const std::string& name) override;
  void CloseGuard(std::intptr_t handle) override;
};

class Desktop final : public platform::DesktopService {
 public:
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
};

// HKEY_CURRENT_USER with the semantics of a registry-backed profile object; the administrator's
// policies for the machine and for the user over it.
class Registry final : public platform::RegistryService {
 public:
  void CreateKey(const std::string& key) override;
  platform::RegReading ReadValue(platform::RegLayer layer, const std::string& key,
                                 const std::string& name) override;
  void SetString(const std::string& key, const std::string& name, const std::string& text) override;
};

class Profiles final : public platform::ProfileService {
 public:
  std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& fallback) override;
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;
};

class Files final : public platform::FileSystemService {
 public:
  std::string ModuleFileName() override;
  std::optional<std::string> WindowsDirectory() override;
  std::optional<platform::DirEntry> FindFirst(const std::string& pattern) override;
  char PathSeparator() override { return '\\'; }
};

class Security final : public platform::SecurityService {
 public:
  bool CheckIsAdmin() override;
  bool ResetFileAccess(const std::string& path) override;
};

class Shell final : public platform::ShellService {
 public:
  std::intptr_t ShellExecute(platform::WindowHandle owner, const std::string& verb,
                             const std::string& file, const std::string& parameters,
                             const std::string& directory, int show) override;
};

// The screen-saver password services of the system, loaded from the system directory per call.
class Passwords final : public platform::PasswordService {
 public:
  explicit Passwords(platform::RegistryService& registry) : registry_(registry) {}
  // The full-screen saver starts: the password decision is made now (see PasswordLatch).
  void LockStarting();
  bool PasswordRequired() override;
  std::optional<bool> VerifyPassword(platform::WindowHandle owner) override;
  bool ChangePassword(platform::WindowHandle owner) override;

 private:
  platform::PasswordSetting ReadSetting();

  platform::RegistryService& registry_;
  platform::PasswordLatch latch_;
};

class Clock final : public platform::ClockService {
 public:
  platform::LocalTime Now() override;
  std::string ShortDateText(const platform::LocalTime& t) override;
  std::string LongTimeText(const platform::LocalTime& t) override;
};

}  // namespace win32
