#pragma once
// Optional timing report on standard error, switched on by TOBBLE_TIMINGS=1: the time from the
// process's start to the first painted frame of a form (and the CPU time spent until then), and
// the length of each wipe (a run of picture repaints whose band moves by one line per step)
// against its floor of 5 ms per step, with the CPU time it took.
// Lines start with "tobble-timing" so that tools can pick them out.

#include <chrono>
#include <cstdint>
#include <optional>

#include "forms/Controls.h"
#include "platform/linux/LaterCall.h"

namespace linuxos {

class Timings {
 public:
  static Timings& Get();
  bool Enabled() const { return enabled_; }
  void FramePainted();
  void PictureStep(const forms::TControl& image, const forms::TRect& area);
  void PictureChange(std::optional<double> readyMsBefore);

 private:
  Timings();
  void FinishWipe();
  static int StepFloorMs() { return 5; }

  bool enabled_ = false;
  bool framePainted_ = false;
  const forms::TControl* wipeImage_ = nullptr;
  forms::TRect lastArea_;
  int steps_ = 0;
  std::chrono::steady_clock::time_point wipeStart_, lastStep_;
  double wipeCpuMs_ = 0, lastCpuMs_ = 0;
  LaterCall flush_{G_PRIORITY_DEFAULT, [this] { FinishWipe(); }};
};

}  // namespace linuxos
