#pragma once
// The monitors as the system lists them, black cover windows over them, and the system's word
// that the displays changed (WM_DISPLAYCHANGE, which only top-level windows are sent).

#include "platform/win32/Win32Api.h"

#include <functional>

namespace win32 {

class Monitors final : public platform::MonitorService {
 public:
  Monitors();
  ~Monitors() override;
  Monitors(const Monitors&) = delete;
  Monitors& operator=(const Monitors&) = delete;

  std::vector<platform::Monitor> EnumMonitors() override;
  std::unique_ptr<platform::CoverWindow> CreateCover(const platform::Monitor& area,
                                                     platform::CoverInput input) override;
  void WatchDisplayChanges(std::function<void()> changed) override;

 private:
  static LRESULT CALLBACK WatchProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

  HWND watcher_ = nullptr;  // hidden, never shown: there only to be told of display changes
  std::function<void()> changed_;
};

}  // namespace win32
