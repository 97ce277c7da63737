// The three wipes on their own: band positions, step counts, pauses, message dispatches, and the
// wipes that copy nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "slideshow/SlideshowTest.h"

namespace {

using slideshow_test::Pattern;
using slideshow_test::SetPicture;

enum Kind { kTopDown = 1, kLeftRight = 2, kBottomUp = 3 };

void Wipe(slideshow::Tfmmain& main, Kind kind, forms::TImage* source) {
  switch (kind) {
    case kTopDown: main.WipeTopDown(source, main.imtobble); break;
    case kLeftRight: main.WipeLeftRight(source, main.imtobble); break;
    case kBottomUp: main.WipeBottomUp(source, main.imtobble); break;
  }
}

class Wipes : public slideshow_test::SlideshowTest {
 protected:
  slideshow::Tfmmain& Quiet() {
    auto& main = Create();
    main.tmSpeed->SetEnabled(false);  // no tick may come in through the wipes' dispatches
    return main;
  }
};

TEST_F(Wipes, BandMovesOneLinePerStepWithARepaintAPauseAndADispatchEveryFifthStep) {
  const struct {
    Kind kind;
    int width, height;  // of the source; the destination is at least 640 x 480
    int steps, last, dispatches;
  } cases[] = {
      {kTopDown, 640, 1, 1, 0, 0},        {kTopDown, 640, 4, 1, 0, 0},
      {kTopDown, 640, 480, 477, 476, 95}, {kBottomUp, 640, 480, 477, 476, 95},
      {kTopDown, 640, 477, 477, 476, 95}, {kBottomUp, 640, 477, 477, 476, 95},
      {kBottomUp, 640, 5, 5, 4, 1},       {kLeftRight, 640, 480, 637, 636, 127},
      {kLeftRight, 1, 480, 1, 0, 0},      {kLeftRight, 637, 480, 637, 636, 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    auto& main = Quiet();
    const bool rows = c.kind != kLeftRight;
    const int n = rows ? c.height : c.width;
    const forms::TBitmap before = Pattern(std::max(c.width, 640), std::max(c.height, 480), 2);
    SetPicture(main.imtobble, before);
    SetPicture(main.imtemp, Pattern(c.width, c.height, 1));
    os.paints.clear();
    os.sleeps = os.dispatches = 0;
    const std::int64_t start = os.nowMs;
    // One probe per pause: a dispatch runs those due, so each records the step it came after.
    std::set<std::size_t> dispatchedAfter;
    for (int k = 1; k <= c.steps; ++k)
      os.At(start + 5 * k, [&] { dispatchedAfter.insert(os.paints.size()); });

    Wipe(main, c.kind, main.imtemp);

    ASSERT_EQ(os.paints.size(), static_cast<std::size_t>(c.steps));
    for (int i = 0; i < c.steps; ++i) {
      const int p = c.kind == kBottomUp ? c.last - i : i;
      const int lines = std::min(4, n - p);
      const forms::TRect band = rows ? forms::TRect{0, p, before.Width(), lines}
                                     : forms::TRect{p, 0, lines, before.Height()};
      ASSERT_EQ(os.paints[i].control, "imtobble");
      ASSERT_EQ(os.paints[i].area, band) << "step " << i + 1;
      ASSERT_EQ(os.paints[i].atMs, start + 5 * i) << "step " << i + 1;
    }
    EXPECT_EQ(os.sleeps, c.steps);
    EXPECT_EQ(os.nowMs, start + 5 * c.steps);
    EXPECT_EQ(os.dispatches, c.dispatches);
    std::set<std::size_t> everyFifth;
    for (int m = 1; m <= c.dispatches; ++m) everyFifth.insert(5u * m);
    EXPECT_EQ(dispatchedAfter, everyFifth);

    // The source's lines are in the destination; the lines beyond them are untouched.
    const forms::TBitmap& source = main.imtemp->Bitmap();
    const forms::TBitmap& after = main.imtobble->Bitmap();
    for (int y = 0; y < after.Height(); ++y)
      for (int x = 0; x < after.Width(); ++x) {
        const bool copied = x < source.Width() && y < source.Height();
        ASSERT_EQ(after.Pixel(x, y), copied ? source.Pixel(x, y) : before.Pixel(x, y))
            << "pixel " << x << "," << y;
      }
  }
}

// A picture filling a large screen: as many steps as a 640 x 480 one, its band as much wider,
// the bands in order with no line left out, and the whole source copied.
TEST_F(Wipes, ALargerPictureTakesThe640By480StepsWithAWiderBand) {
  const struct {
    Kind kind;
    int width, height, steps;
  } cases[] = {
      {kTopDown, 1920, 872, 477}, {kBottomUp, 1920, 872, 477},
      {kLeftRight, 1920, 872, 637}, {kLeftRight, 3840, 1738, 637}, {kTopDown, 3840, 1738, 477},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    auto& main = Quiet();
    SetPicture(main.imtobble, Pattern(c.width, c.height, 2));
    SetPicture(main.imtemp, Pattern(c.width, c.height, 1));
    os.paints.clear();
    const std::int64_t start = os.nowMs;

    Wipe(main, c.kind, main.imtemp);

    ASSERT_EQ(os.paints.size(), static_cast<std::size_t>(c.steps));
    EXPECT_EQ(os.nowMs, start + 5 * c.steps) << "the wipe takes as long as on 640 x 480";
    const bool rows = c.kind != kLeftRight;
    const int n = rows ? c.height : c.width;
    const int paced = rows ? 480 : 640;
    int reached = 0;  // lines covered so far, from the wipe's starting edge
    for (int i = 0; i < c.steps; ++i) {
      const auto& area = os.paints[c.kind == kBottomUp ? c.steps - 1 - i : i].area;
      ASSERT_TRUE(area);
      const int from = rows ? area->Top : area->Left;
      const int lines = rows ? area->Height : area->Width;
      ASSERT_LE(from, reached) << "step " << i + 1 << " leaves a gap";
      ASSERT_GE(lines, 4 * n / paced) << "step " << i + 1;
      reached = std::max(reached, from + lines);
    }
    EXPECT_EQ(reached, n);
    EXPECT_TRUE(main.imtobble->Bitmap().SameImage(main.imtemp->Bitmap()));
  }
}

TEST_F(Wipes, ALateStepShortensThePausesAfterItSoTheWipeKeepsItsFloor) {
  auto& main = Quiet();
  SetPicture(main.imtobble, Pattern(640, 480, 2));
  SetPicture(main.imtemp, Pattern(640, 480, 1));
  os.paints.clear();
  os.sleeps = 0;
  const std::int64_t start = os.nowMs;
  // The dispatch after the fifth step takes 12 ms, and one after the 100th takes 3 ms.
  os.At(start + 25, [&] { os.nowMs += 12; });
  os.At(start + 500, [&] { os.nowMs += 3; });

  Wipe(main, kTopDown, main.imtemp);

  ASSERT_EQ(os.paints.size(), 477u);
  // Steps 6 and 7 were overdue: no pause after them. The 8th waits out what remains of its
  // 5 ms; the 3 ms late dispatch leaves a 2 ms pause. Every step comes at its due time or later.
  EXPECT_EQ(os.paints[5].atMs, start + 37);
  EXPECT_EQ(os.paints[6].atMs, start + 37);
  EXPECT_EQ(os.paints[7].atMs, start + 37);
  EXPECT_EQ(os.paints[8].atMs, start + 40);
  EXPECT_EQ(os.paints[100].atMs, start + 503);
  EXPECT_EQ(os.paints[101].atMs, start + 505);
  for (int i = 0; i < 477; ++i) ASSERT_GE(os.paints[i].atMs, start + 5 * i) << "step " << i + 1;
  EXPECT_EQ(os.nowMs, start + 5 * 477);
  EXPECT_EQ(os.sleeps, 477 - 2);
}

TEST_F(Wipes, NothingIsCopiedOrRepaintedFromAnEmptyPictureOrOnceAStopWasRequested) {
  const struct {
    const char* name;
    int sourceHeight, destinationHeight;
    bool stopRequested;
  } cases[] = {
      {"zero-height source", 0, 480, false},
      {"zero-height destination", 480, 0, false},
      {"stop already requested", 480, 480, true},
  };
  for (const auto& c : cases)
    for (const Kind kind : {kTopDown, kLeftRight, kBottomUp}) {
      SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind));
      auto& main = Quiet();
      const forms::TBitmap before = Pattern(640, c.destinationHeight, 2);
      SetPicture(main.imtobble, before);
      SetPicture(main.imblack,
                 forms::TBitmap(640, c.sourceHeight, forms::TPixelFormat::pf1bit));
      main.AbortRequested = c.stopRequested;
      os.paints.clear();
      os.sleeps = 0;

      Wipe(main, kind, main.imblack);

      EXPECT_TRUE(os.paints.empty());
      EXPECT_EQ(os.sleeps, 0);
      EXPECT_TRUE(main.imtobble->Bitmap().SameImage(before));
      // The source is made 24-bit before anything is looked at, and stays so.
      EXPECT_EQ(main.imblack->Bitmap().PixelFormat(), forms::TPixelFormat::pf24bit);
    }
}

}  // namespace
