/*
 * Feeds a WipeClock made-up paint steps, time points and CPU readings, so the expected reports are
 * exact and no test has to wait. One test plays tables of steps and gathers the lines that Step
 * hands back when a step closes the wipe before it, plus the line Finish gives for the wipe still
 * open. The other pins the moment at which the clock counts as quiet.
 */
#include "platform/TimingReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/Controls.h"

namespace platform::timings {
namespace {

TEST(WipeClockTest, ReportsEachRunOfOneLineStepsOfOnePictureAsOneWipe) {
  struct Step {
    int picture;  // 0 or 1: which of two pictures is repainted
    int left, top;
    int atMs;
    double cpuMs;
  };
  struct Case {
    const char* label;
    std::vector<Step> steps;
    std::vector<std::string> lines;  // the report, up to the end of the last wipe
  };
  // Each expected ms runs from a wipe's first step to its last plus one step of 5 ms, and floor-ms
  // is 5 ms a step: columns at 0, 10 and 20 ms give 25 against 15, a ratio of 1.667. cpu-ms is the
  // last reading less the first, 14 - 10 = 4.0 in the first case. A single step gives no report.
  const Case cases[] = {
      {"rows at the floor's pace",
       {{0, 0, 0, 0, 10}, {0, 0, 1, 5, 11}, {0, 0, 2, 10, 12}, {0, 0, 3, 15, 14}},
       {"tobble-timing wipe steps=4 ms=20 floor-ms=20 ratio=1.000 cpu-ms=4.0"}},
      {"columns, slower than the floor",
       {{0, 0, 0, 0, 0}, {0, 1, 0, 10, 0}, {0, 2, 0, 20, 0}},
       {"tobble-timing wipe steps=3 ms=25 floor-ms=15 ratio=1.667 cpu-ms=0.0"}},
      {"a pause of the gap ends a wipe",
       {{0, 0, 0, 0, 0}, {0, 0, 1, 5, 1}, {0, 0, 2, 105, 2}, {0, 0, 3, 110, 3}},
       {"tobble-timing wipe steps=2 ms=10 floor-ms=10 ratio=1.000 cpu-ms=1.0",
        "tobble-timing wipe steps=2 ms=10 floor-ms=10 ratio=1.000 cpu-ms=1.0"}},
      {"a band that jumps starts another wipe",
       {{0, 0, 0, 0, 0}, {0, 0, 1, 5, 0}, {0, 0, 9, 10, 0}, {0, 0, 10, 15, 0}, {0, 0, 11, 20, 0}},
       {"tobble-timing wipe steps=2 ms=10 floor-ms=10 ratio=1.000 cpu-ms=0.0",
        "tobble-timing wipe steps=3 ms=15 floor-ms=15 ratio=1.000 cpu-ms=0.0"}},
      {"a diagonal move is no step of the wipe", {{0, 0, 0, 0, 0}, {0, 1, 1, 5, 0}}, {}},
      {"another picture starts another wipe",
       {{0, 0, 0, 0, 0}, {0, 0, 1, 5, 0}, {1, 0, 2, 10, 0}, {1, 0, 3, 15, 0}},
       {"tobble-timing wipe steps=2 ms=10 floor-ms=10 ratio=1.000 cpu-ms=0.0",
        "tobble-timing wipe steps=2 ms=10 floor-ms=10 ratio=1.000 cpu-ms=0.0"}},
      {"lone repaints are no wipes", {{0, 0, 0, 0, 0}, {1, 0, 0, 5, 0}, {0, 0, 0, 200, 0}}, {}},
  };
  forms::TImage first(nullptr), second(nullptr);
  const forms::TControl* pictures[] = {&first, &second};
  // An arbitrary zero point: only differences between time points show in the report.
  const WipeClock::Clock::time_point start{};
  for (const Case& c : cases) {
    WipeClock clock;
    std::vector<std::string> lines;
    for (const Step& s : c.steps) {
      const forms::TRect band{s.left, s.top, 640, 480};
      if (auto line = clock.Step(*pictures[s.picture], band,
                                 start + std::chrono::milliseconds(s.atMs), s.cpuMs))
        lines.push_back(*line);
    }
    if (auto line = clock.Finish()) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << c.label;
    EXPECT_EQ(clock.Finish(), std::nullopt) << c.label << ": a wipe is reported once";
  }
}

TEST(WipeClockTest, QuietOnceTheGapHasPassedSinceTheLastStep) {
  forms::TImage picture(nullptr);
  WipeClock clock;
  const WipeClock::Clock::time_point start{};
  clock.Step(picture, forms::TRect{0, 0, 640, 480}, start, 0);
  clock.Step(picture, forms::TRect{0, 1, 640, 480}, start + std::chrono::milliseconds(50), 0);
  // The last step came at 50 ms, so 149 is 99 ms of silence and 150 is exactly 100, where the gap
  // counts as passed.
  EXPECT_FALSE(clock.Quiet(start + std::chrono::milliseconds(149)));
  EXPECT_TRUE(clock.Quiet(start + std::chrono::milliseconds(150)));
}

}  // namespace
}  // namespace platform::timings
