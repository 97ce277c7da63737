// The Windows platform: every service by the real Win32 calls. Linked into the .scr, it is the
// one platform the program sees.
#include "platform/win32/Win32Api.h"
#include <objbase.h>

#include "forms/ParamStr.h"
#include "platform/win32/FileDialog.h"
#include "platform/win32/Monitors.h"
#include "platform/win32/Photos.h"
#include "platform/win32/SystemServices.h"
#include "platform/win32/Text.h"
#include "platform/win32/Timings.h"
#include "platform/win32/UserLog.h"
#include "platform/win32/WindowProcs.h"
#include "platform/win32/WindowSystem.h"

namespace win32 {

namespace {
class Win32Platform final : public platform::Platform {
 public:
  explicit Win32Platform(std::vector<std::string> arguments)
      : arguments_(std::move(arguments)), passwords_(registry_) {
    desktop_.lockStarting = [this] { passwords_.LockStarting(); };
  }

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
  platform::PhotoService& Photos() override { return photos_; }
  platform::FileDialogService& FileDialogs() override { return fileDialogs_; }
  platform::TextService& Text() override { return text_; }

  void ShowException(const std::string& message) override {
    ::MessageBoxA(nullptr, message.c_str(), windows_.Title().c_str(),
                  MB_OK | MB_ICONSTOP | MB_TASKMODAL | MB_TOPMOST);
  }
  void LogLine(const std::string& line) override { AppendToUserLog(line); }
  void PictureChangeTiming(std::optional<double> readyMsBefore) override {
    Timings::Get().PictureChange(readyMsBefore);
  }

 private:
  // The shell may hand a request to COM components, which want this thread in an apartment.
  struct ComApartment {
    ComApartment()
        : ok(SUCCEEDED(
              ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
      if (ok) ::CoUninitialize();
    }
    bool ok;
  };

  std::vector<std::string> arguments_;
  ComApartment com_;
  win32::Guard guard_;
  win32::Desktop desktop_;
  win32::WindowProcs procs_;
  win32::WindowSystem windows_;
  win32::Registry registry_;
  win32::Profiles profiles_;
  win32::Files files_;
  win32::Security security_;
  win32::Shell shell_;
  win32::Passwords passwords_;
  win32::Clock clock_;
  win32::Monitors monitors_;
  win32::Photos photos_;
  win32::FileDialogs fileDialogs_;
  win32::Text text_{windows_.Graphics()};
};
}  // namespace

}  // namespace win32

namespace platform {

std::unique_ptr<Platform> CreatePlatform(int, char**) {
  // The manifest asks for version 6 of the common controls; this loads them for the buttons.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The run time's argv splits by other rules than the program expects: the line is split here.
  return std::make_unique<win32::Win32Platform>(forms::SplitCommandLine(::GetCommandLineA()));
}

}  // namespace platform
