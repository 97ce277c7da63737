// Every monitor covered in full screen: the saver form on the primary monitor, black covers over
// whatever the others show beyond it. Input on a cover is the saver's input; covers close with the form and
// follow monitors that come and go.
#include "host/MonitorCovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "slideshow/SlideshowTest.h"

namespace {

using platform::Monitor;

// The fields are left, top, width and height, so this monitor ends just before x 1280 and kRight
// starts exactly there.
const Monitor kPrimary{0, 0, 1280, 1024};
const Monitor kRight{1280, 0, 1024, 768};
const Monitor kLeft{-1920, 200, 1920, 1080};  // left of the primary, reaching below it
const Monitor kAbove{200, -900, 1600, 900};

// The same form as in the recorded CreateCover and CloseCover calls, so expected calls can be
// built from a monitor.
std::string Area(const Monitor& m) {
  return std::to_string(m.left) + "," + std::to_string(m.top) + "," + std::to_string(m.width) +
         "," + std::to_string(m.height);
}

class MonitorCoverTest : public slideshow_test::SlideshowTest {
 protected:
  // The form maximises to the primary monitor, the one at 0, 0.
  void Desk(std::vector<Monitor> monitors) {
    // Every desk must contain a monitor at 0, 0. When two share that origin the first one listed
    // gives the screen size, and with it the size of the form.
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const Monitor& m) { return m.left == 0 && m.top == 0; });
    os.screenWidth = primary->width;
    os.screenHeight = primary->height;
    os.monitors = std::move(monitors);
  }
  // Sorted by left, then top, so that the expected lists do not depend on the order in which
  // covers are created.
  std::vector<Monitor> Covered() {
    std::vector<Monitor> areas;
    for (const auto handle : os.Covers()) areas.push_back(*os.windows[handle].cover);
    std::sort(areas.begin(), areas.end(), [](const Monitor& a, const Monitor& b) {
      return std::pair(a.left, a.top) < std::pair(b.left, b.top);
    });
    return areas;
  }
  // Gives a test the handlers of the cover that lies exactly over the area, so that it can send
  // input as the platform would.
  platform::CoverInput& Cover(const Monitor& area) {
    for (const auto handle : os.Covers())
      if (*os.windows[handle].cover == area) return os.windows[handle].coverInput;
    ADD_FAILURE() << "no cover over " << Area(area);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded above and this object only gives the reference a target.
    static platform::CoverInput none;
    return none;
  }
};

TEST_F(MonitorCoverTest, EveryMonitorTheFormLeavesBareGetsATopmostCover) {
  const struct {
    const char* name;
    std::vector<Monitor> desk;
    std::vector<Monitor> covered;  // by left, then top
  } cases[] = {
      {"one monitor", {kPrimary}, {}},
      {"a second to the right", {kPrimary, kRight}, {kRight}},
      {"the primary listed last", {kRight, kPrimary}, {kRight}},
      {"left of and above the primary", {kAbove, kPrimary, kLeft}, {kLeft, kAbove}},
      {"a mirror of the primary", {kPrimary, kPrimary, kRight}, {kRight}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desk(c.desk);
    auto& main = Create({"/s"});
    // The form keeps to the primary monitor in every case; widening it over the others would make
    // the covers pointless.
    EXPECT_EQ(main.BoundsRect(), (forms::TRect{0, 0, kPrimary.width, kPrimary.height}));
    EXPECT_EQ(Covered(), c.covered);
    for (const auto handle : os.Covers()) {
      EXPECT_TRUE(os.windows[handle].visible);
      EXPECT_EQ(os.windows[handle].exStyle, platform::WS_EX_TOPMOST);
    }
  }
}

// Areas that merely touch do not overlap: kPrimary ends at 1280 and kRight starts there, and 1280
// < 1280 is false.
bool Overlap(const Monitor& a, const Monitor& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

// Only the part of a monitor outside the form is covered, cut into rectangles. The monitor at
// 1000, 500 with 800 by 600 reaches x 1800 and y 1100. Below the form's edge at 1024 that leaves a
// strip 800 wide and 76 high; to the right of 1280 it leaves 520 by 524, which stops at 1024 where
// the strip begins.
TEST_F(MonitorCoverTest, WhatMonitorsShowBeyondTheFormIsCoveredWithoutAnyOverlap) {
  const struct {
    const char* name;
    std::vector<Monitor> desk;     // the primary first
    std::vector<Monitor> covered;  // by left, then top
  } cases[] = {
      {"a taller clone at the primary's origin",
       {{0, 0, 1600, 900}, {0, 0, 1280, 1024}},
       {{0, 900, 1280, 124}}},
      {"a clone wider and taller",
       {kPrimary, {0, 0, 1920, 1080}},
       {{0, 1024, 1920, 56}, {1280, 0, 640, 1024}}},
      {"a smaller clone inside the primary", {kPrimary, {0, 0, 1024, 768}}, {}},
      {"one reaching into the primary from below right",
       {kPrimary, {1000, 500, 800, 600}},
       {{1000, 1024, 800, 76}, {1280, 500, 520, 524}}},
      {"two overlapping monitors beside it, as one",
       {kPrimary, kRight, {1280, 0, 1280, 1024}},
       {{1280, 0, 1280, 1024}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desk(c.desk);
    auto& main = Create({"/s"});
    const forms::TRect form = main.BoundsRect();
    ASSERT_EQ(form, (forms::TRect{0, 0, c.desk[0].width, c.desk[0].height}));
    const std::vector<Monitor> covered = Covered();
    EXPECT_EQ(covered, c.covered);
    // Overlapping covers, or a cover over the form, would keep raising themselves over each other.
    for (std::size_t i = 0; i < covered.size(); ++i) {
      EXPECT_FALSE(Overlap(covered[i], Monitor{form.Left, form.Top, form.Width, form.Height}));
      // Starting at i + 1 compares each pair once and no cover with itself.
      for (std::size_t j = i + 1; j < covered.size(); ++j)
        EXPECT_FALSE(Overlap(covered[i], covered[j])) << Area(covered[i]) << " " << Area(covered[j]);
    }
  }
}

TEST_F(MonitorCoverTest, OnlyTheFullScreenRunCoversMonitors) {
  Desk({kPrimary, kRight});
  os.AddWindow("preview", 1234);
  // Preview, settings, no argument at all and the password change: none of them may cover the
  // second monitor.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"/p", "1234"}, {"/c"}, {}, {"/a"}}) {
    Create(arguments);
    EXPECT_FALSE(Called("CreateCover*")) << (arguments.empty() ? "(none)" : arguments[0]);
  }
}

TEST_F(MonitorCoverTest, AKeyOnAnyCoverEndsTheSaver) {
  Desk({kPrimary, kLeft, kAbove, kRight});
  for (const Monitor& monitor : {kLeft, kAbove, kRight}) {
    SCOPED_TRACE(Area(monitor));
    // A key ends the saver, so every monitor needs a run of its own.
    auto& main = Create({"/s"});
    Cover(monitor).keyPress('x');
    EXPECT_TRUE(main.AbortRequested);
    EXPECT_TRUE(app->Terminated());
  }
}

TEST_F(MonitorCoverTest, ThePointerOnCoversKeepsTheOneOriginAndTheFivePixelRule) {
  struct Move {
    const Monitor* cover;  // nullptr: over the saver form itself
    // Covers and form report positions in the same coordinates, so a move can pass from one to the
    // other without a jump.
    int x, y;              // virtual-screen pixels
  };
  // The distance is measured from the first position, not from the previous one. On the left
  // monitor the origin is −1000, 500: −995 and −1005 are both 5 away and stay, though they are 10
  // apart, and −1006 is 6 away and ends the saver. Across the edge, 1276 to 1281 is 5 and 1282 is
  // 6.
  const struct {
    const char* name;
    std::vector<Move> moves;
    int endsAt;  // index of the move that ends the saver, −1 for none
  } cases[] = {
      {"left monitor: 5 pixels stay, 6 end",
       {{&kLeft, -1000, 500}, {&kLeft, -995, 505}, {&kLeft, -1005, 495}, {&kLeft, -1006, 500}}, 3},
      {"monitor above, at negative y", {{&kAbove, 300, -400}, {&kAbove, 300, -406}}, 1},
      {"from the form across the edge",
       {{nullptr, 1276, 10}, {&kRight, 1281, 10}, {&kRight, 1282, 10}}, 2},
      {"from a cover onto the form", {{&kRight, 1285, 300}, {nullptr, 1279, 300}}, 1},
  };
  Desk({kPrimary, kLeft, kAbove, kRight});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& main = Create({"/s"});
    for (int i = 0; i < static_cast<int>(c.moves.size()); ++i) {
      const Move& move = c.moves[i];
      if (move.cover)
        Cover(*move.cover).mouseMove(move.x, move.y);
      else
        main.MouseMove(move.x, move.y);
      // Must be false before the move endsAt and true from it on; the second condition keeps it
      // false throughout when endsAt is −1. It is checked after every move, so ending too early
      // fails too.
      ASSERT_EQ(app->Terminated(), i >= c.endsAt && c.endsAt >= 0) << "move " << i;
    }
    // The origin stays at the first move, whichever window reported it.
    EXPECT_EQ(main.MouseOriginX, c.moves[0].x);
    EXPECT_EQ(main.MouseOriginY, c.moves[0].y);
  }
}

TEST_F(MonitorCoverTest, CoversStayThroughARefusedCloseAndCloseWithTheForm) {
  Desk({kPrimary, kRight});
  os.passwordSetting = 1;
  // The first attempt to close is refused and the second accepted.
  os.verifierAnswers = {false, true};
  Create({"/s"});
  Cover(kRight).keyPress('x');
  EXPECT_FALSE(app->Terminated());
  // A refused close must leave the cover in place, or the other monitor would show the desktop
  // while the saver is still running.
  EXPECT_EQ(Covered(), (std::vector<Monitor>{kRight}));
  Cover(kRight).keyPress('x');
  EXPECT_TRUE(app->Terminated());
  // Destroys the application, and the form and its covers go with it.
  app.reset();
  EXPECT_TRUE(Covered().empty());
  EXPECT_TRUE(Called("CloseCover(" + Area(kRight) + ")"));
  // Nothing watches the monitors any more.
  os.calls.clear();
  os.ChangeDisplays({kPrimary, kRight, kLeft});
  EXPECT_TRUE(os.calls.empty());
}

TEST_F(MonitorCoverTest, MonitorsThatComeAreCoveredAndOnesThatGoAreReleased) {
  Desk({kPrimary, kRight});
  auto& main = Create({"/s"});
  // Has the same left and top as kRight but another size, and so counts as a different monitor.
  const Monitor wider{1280, 0, 1920, 1080};
  // The steps build on each other in one run. Only the difference is acted on: adding kLeft leaves
  // the cover on kRight untouched, and an unchanged desk causes no call. In a replacement the old
  // cover is closed before the new one is created.
  const struct {
    const char* name;
    std::vector<Monitor> desk;
    std::vector<std::string> calls;
  } steps[] = {
      {"one added", {kPrimary, kRight, kLeft}, {"CreateCover(" + Area(kLeft) + ")"}},
      {"one removed", {kPrimary, kLeft}, {"CloseCover(" + Area(kRight) + ")"}},
      {"one replaced",
       {kPrimary, wider},
       {"CloseCover(" + Area(kLeft) + ")", "CreateCover(" + Area(wider) + ")"}},
      {"unchanged", {kPrimary, wider}, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    os.calls.clear();
    os.ChangeDisplays(step.desk);
    EXPECT_EQ(os.calls, step.calls);
  }
  EXPECT_EQ(Covered(), (std::vector<Monitor>{wider}));
  // A cover created during the run must be wired to the saver's input like those made at the
  // start.
  Cover(wider).keyPress('x');
  EXPECT_TRUE(main.AbortRequested);
  EXPECT_TRUE(app->Terminated());
}

}  // namespace
