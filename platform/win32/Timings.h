#pragma once
// The optional timing report (platform/TimingReport.h) on the process's standard error handle:
// the process's times from the system, the last wipe of a picture change reported once the loop
// finds the steps have stopped. A program started without a standard error handle, as the
// system starts a screen saver, writes nothing.

#include "platform/win32/Win32Api.h"

#include <string>

#include "platform/TimingReport.h"

namespace win32 {

class Timings final : public platform::timings::Report {
 public:
  static Timings& Get();

 private:
  Timings() = default;
  double MsSinceProcessStart() override;
  double CpuMs() override;
  void Write(const std::string& line) override;
  void WipeStepped() override;
  static void CALLBACK OnIdleCheck(HWND, UINT, UINT_PTR, DWORD);

  UINT_PTR idleCheck_ = 0;  // the thread timer that looks for the end of a wipe
};

}  // namespace win32
