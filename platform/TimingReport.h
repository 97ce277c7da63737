#pragma once
// The optional timing report every platform writes on standard error when TOBBLE_TIMINGS=1, so
// that tools read every platform's report with one parser: the time from the process's start to
// the first painted frame of a form (and the CPU time spent until then), the length of each wipe
// against its floor of 5 ms a step with the CPU time it took, and at each picture change of a
// story whether its photo was ready before its marker and how long before. Every line starts
// with "tobble-timing".

#include <chrono>
#include <optional>
#include <string>

#include "forms/Controls.h"

namespace platform::timings {

// Tells the wipes apart among the picture repaints: a wipe is a run of repaints of one picture
// whose band moves by one line a step, with no pause of kGap or more between two.
class WipeClock {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kGap{100};

  // A repaint of `area` of the picture of `image`, made at `now` with the process's CPU time at
  // `cpuMs`. Answers the line of the wipe this repaint ends by not continuing it, if any.
  std::optional<std::string> Step(const forms::TControl& image, const forms::TRect& area,
                                  Clock::time_point now, double cpuMs);
  // Whether no repaint came in the kGap before `now`: the wipe under way, if any, is over.
  bool Quiet(Clock::time_point now) const { return now - lastStep_ >= kGap; }
  // Ends the wipe under way; answers its line, if it made more than one step.
  std::optional<std::string> Finish();

 private:
  static constexpr int kStepFloorMs = 5;

  const forms::TControl* image_ = nullptr;
  forms::TRect lastArea_;
  int steps_ = 0;
  Clock::time_point start_, lastStep_;
  double startCpuMs_ = 0, lastCpuMs_ = 0;
};

// The report as a platform gives it: the platform measures, writes the lines where they go and
// has FinishWipe called once the program is idle after the steps of a wipe.
class Report {
 public:
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // A form's frame was handed to the window system; the first one is reported.
  void FramePainted();
  // A part of a picture control's picture was repainted: a step of a wipe, perhaps.
  void PictureStep(const forms::TControl& image, const forms::TRect& area);
  void PictureChange(std::optional<double> readyMsBefore);

 protected:
  Report();
  ~Report() = default;
  // Whether no step came for WipeClock::kGap, for a platform whose check may come while a wipe
  // still runs.
  bool WipeQuiet() const { return wipes_.Quiet(WipeClock::Clock::now()); }
  void FinishWipe();

 private:
  virtual double MsSinceProcessStart() = 0;
  // CPU time of the whole process (all its threads) so far.
  virtual double CpuMs() = 0;
  // One line, without its end.
  virtual void Write(const std::string& line) = 0;
  // A step was made: FinishWipe is due once no other has come for WipeClock::kGap.
  virtual void WipeStepped() = 0;

  const bool on_;
  bool framePainted_ = false;
  WipeClock wipes_;
};

}  // namespace platform::timings
