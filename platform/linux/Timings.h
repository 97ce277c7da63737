#pragma once
// The optional timing report (platform/TimingReport.h) on standard error: the process's times
// from /proc and the kernel, the last wipe of a picture change reported once the main loop is
// idle again.

#include <string>

#include "platform/TimingReport.h"
#include "platform/linux/LaterCall.h"

namespace linuxos {

class Timings final : public platform::timings::Report {
 public:
  static Timings& Get();

 private:
  Timings() = default;
  double MsSinceProcessStart() override;
  double CpuMs() override;
  void Write(const std::string& line) override;
  void WipeStepped() override;

  LaterCall flush_{G_PRIORITY_DEFAULT, [this] { FinishWipe(); }};
};

}  // namespace linuxos
