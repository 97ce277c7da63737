/*
 * Turns frame, repaint and picture-change events into one-line timing records. Report samples the
 * clocks and passes each picture step to WipeClock, which groups steps into wipes and hands back a
 * wipe's line once another run begins or Finish is called. The deriving platform supplies the
 * clocks and the output, and uses WipeStepped to arrange the FinishWipe that closes the last wipe.
 */
#include "platform/TimingReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform::timings {

namespace {
template <typename... Values>
std::string Formatted(const char* format, Values... values) {
  char line[160];
  // Text beyond 159 characters is cut off, and the arguments must match the format's types
  // exactly.
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// Compares top left corners only; a repaint at the same position is not adjacent and so starts a
// new run.
bool Adjacent(const forms::TRect& a, const forms::TRect& b) {
  return (a.Top == b.Top && std::abs(a.Left - b.Left) == 1) ||
         (a.Left == b.Left && std::abs(a.Top - b.Top) == 1);
}

bool SwitchedOn() {
  const char* flag = std::getenv("TOBBLE_TIMINGS");
  return flag && std::strcmp(flag, "1") == 0;
}
}  // namespace

std::optional<std::string> WipeClock::Step(const forms::TControl& image, const forms::TRect& area,
                                           Clock::time_point now, double cpuMs) {
  std::optional<std::string> ended;
  const bool continues = image_ == &image && !Quiet(now) && Adjacent(area, lastArea_);
  if (!continues) {
    // Must precede the assignments below, because the ended wipe's line is computed from the old
    // start time and CPU reading.
    ended = Finish();
    image_ = &image;
    start_ = now;
    startCpuMs_ = cpuMs;
  }
  ++steps_;
  lastArea_ = area;
  lastStep_ = now;
  lastCpuMs_ = cpuMs;
  return ended;
}

std::optional<std::string> WipeClock::Finish() {
  // Resetting the count here makes a second Finish answer nothing, and leaves at least 2 steps for
  // the division below.
  const int steps = std::exchange(steps_, 0);
  image_ = nullptr;
  if (steps <= 1) return std::nullopt;
  // The first step's repaint starts the clock, so the wipe took one pause more than measured.
  const double ms =
      std::chrono::duration<double, std::milli>(lastStep_ - start_).count() + kStepFloorMs;
  // For example, 100 steps with 594 ms between first and last give 599 ms against a floor of 500,
  // a ratio of 1.198.
  const int floorMs = steps * kStepFloorMs;
  return Formatted("tobble-timing wipe steps=%d ms=%.0f floor-ms=%d ratio=%.3f cpu-ms=%.1f", steps,
                   ms, floorMs, ms / floorMs, lastCpuMs_ - startCpuMs_);
}

Report::Report() : on_(SwitchedOn()) {}

void Report::FramePainted() {
  if (!on_ || framePainted_) return;
  framePainted_ = true;
  const double sinceStart = MsSinceProcessStart();
  Write(Formatted("tobble-timing first-frame-ms=%.0f cpu-ms=%.1f", sinceStart, CpuMs()));
}

void Report::PictureStep(const forms::TControl& image, const forms::TRect& area) {
  if (!on_) return;
  if (auto ended = wipes_.Step(image, area, WipeClock::Clock::now(), CpuMs())) Write(*ended);
  WipeStepped();
}

void Report::PictureChange(std::optional<double> readyMsBefore) {
  if (!on_) return;
  if (readyMsBefore)
    Write(Formatted("tobble-timing picture-change ready=1 margin-ms=%.1f", *readyMsBefore));
  else
    Write("tobble-timing picture-change ready=0");
}

void Report::FinishWipe() {
  // Needs no check of on_: with the report off no step reaches wipes_, so there is nothing to
  // finish.
  if (auto ended = wipes_.Finish()) Write(*ended);
}

}  // namespace platform::timings
