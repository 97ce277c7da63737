// The picture change as the script and the user meet it: the skipped first change, the kinds of
// its two wipes, the pictures it leaves on screen, the timer around it, and input arriving in
// the middle of it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "slideshow/SlideshowTest.h"

namespace {

using slideshow_test::Pattern;
using slideshow_test::SetPicture;

constexpr std::int64_t kFirstTick = 2000;  // the default speed's interval, from the show on
constexpr int kRowSteps = 477, kColumnSteps = 637;

// What page k looks like drawn on the 640 x 480 scratch bitmap.
forms::TBitmap Drawn(slideshow::Tfmmain& main, int k) {
  forms::TBitmap canvas(640, 480);
  main.Image[k - 1]->Picture->DrawOnto(canvas);
  return canvas;
}

// The kind of the wipe a step's repaint belongs to, told by the band of its first step.
int KindOfFirstBand(const forms::TRect& band, int pictureHeight) {
  if (band.Height == pictureHeight) return 2;
  return band.Top == 0 ? 1 : 3;
}

class PictureChange : public slideshow_test::SlideshowTest {
 protected:
  // Ticks by the timer, with the virtual time of each tick recorded.
  void RecordTicks(slideshow::Tfmmain& main) {
    auto tick = main.tmSpeed->OnTimer;
    main.tmSpeed->OnTimer = [this, tick](forms::TTimer* timer) {
      tickTimes.push_back(os.nowMs);
      tick(timer);
    };
  }
  std::vector<std::int64_t> tickTimes;
};

TEST_F(PictureChange, ASkippedChangeOnlyClearsTheFlagAndTheNextOneChangesThePicture) {
  auto& main = Create();  // full screen: the first change is to be skipped
  ASSERT_TRUE(main.SkipNextPicture);
  UseSmallPictures(main, 8, 4);
  main.tmSpeed->SetEnabled(false);
  main.AbortRequested = true;
  main.TransitionKind = 2;
  const forms::TBitmap shown = main.imtobble->Bitmap(), scratch = main.imtemp->Bitmap();
  os.paints.clear();

  main.ShowPicture(main.Image[4]);

  EXPECT_FALSE(main.SkipNextPicture);
  EXPECT_EQ(drawCount, 0);
  EXPECT_TRUE(os.paints.empty());
  EXPECT_FALSE(main.tmSpeed->Enabled());
  EXPECT_TRUE(main.AbortRequested);
  EXPECT_EQ(main.TransitionKind, 2);
  EXPECT_TRUE(main.imtobble->Bitmap().SameImage(shown));
  EXPECT_TRUE(main.imtemp->Bitmap().SameImage(scratch));

  main.ShowPicture(main.Image[4]);

  EXPECT_EQ(drawCount, 2);
  const forms::TBitmap page5 = slideshow_test::Solid(8, 4, slideshow_test::PageColour(5));
  EXPECT_TRUE(main.imtobble->Bitmap().SameImage(page5));
  EXPECT_TRUE(main.tmSpeed->Enabled());
  EXPECT_FALSE(main.AbortRequested);
}

TEST_F(PictureChange, EveryPairOfKindsEndsOnTheIncomingPictureAndTheFirstPageEntersTopDown) {
  constexpr int kWidth = 24, kHeight = 16;  // 13 row steps, 21 column steps
  const int steps[] = {0, 13, 21, 13};
  for (const int page : {2, 1})
    for (int first = 1; first <= 3; ++first)
      for (int second = 1; second <= 3; ++second) {
        SCOPED_TRACE("page " + std::to_string(page) + ", draws " + std::to_string(first) +
                     " then " + std::to_string(second));
        auto& main = Create();
        main.SkipNextPicture = false;
        SetPicture(main.imtobble, Pattern(kWidth, kHeight, 0));
        SetPicture(main.imblack, forms::TBitmap(kWidth, kHeight, forms::TPixelFormat::pf1bit));
        SetPicture(main.imtemp, forms::TBitmap(kWidth, kHeight));
        SetPicture(main.Image[page - 1], Pattern(kWidth, kHeight, page));
        draws = {first - 1, second - 1};
        drawCount = 0;
        os.paints.clear();

        main.ShowPicture(main.Image[page - 1]);

        const int entering = page == 1 ? 1 : second;
        EXPECT_EQ(drawCount, 2);
        EXPECT_EQ(main.TransitionKind, entering);
        ASSERT_EQ(os.paints.size(), static_cast<std::size_t>(steps[first] + steps[entering]));
        EXPECT_EQ(KindOfFirstBand(*os.paints[0].area, kHeight), first);
        EXPECT_EQ(KindOfFirstBand(*os.paints[steps[first]].area, kHeight), entering);
        EXPECT_TRUE(main.imtobble->Bitmap().SameImage(Pattern(kWidth, kHeight, page)));
      }
}

TEST_F(PictureChange, RealPagesArriveWholeAndTheBlackPictureStays24Bit) {
  auto& main = Create();
  main.SkipNextPicture = false;
  main.tmSpeed->SetEnabled(false);
  ASSERT_EQ(main.imblack->Picture->Width(), 640);
  const struct {
    int page;  // 2 is a JPEG page, 13 the bitmap page
    int first, second;
  } cases[] = {{2, 2, 3}, {13, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    draws = {c.first - 1, c.second - 1};
    os.paints.clear();
    main.ShowPicture(main.Image[c.page - 1]);
    EXPECT_EQ(os.paints.size(), static_cast<std::size_t>(
                                    (c.first == 2 ? kColumnSteps : kRowSteps) +
                                    (c.second == 2 ? kColumnSteps : kRowSteps)));
    EXPECT_TRUE(main.imtobble->Bitmap().SameImage(Drawn(main, c.page)));
    EXPECT_TRUE(main.imtemp->Bitmap().SameImage(Drawn(main, c.page)));
    EXPECT_EQ(main.imblack->Bitmap().PixelFormat(), forms::TPixelFormat::pf24bit);
  }
}

TEST_F(PictureChange, ASmallerPictureLeavesTheRestOfTheScratchBitmapAsItWas) {
  auto& main = Create();
  main.SkipNextPicture = false;
  main.tmSpeed->SetEnabled(false);
  const forms::TBitmap scratch = Pattern(640, 480, 3);
  SetPicture(main.imtemp, scratch);
  SetPicture(main.Image[5], Pattern(40, 30, 6));

  main.ShowPicture(main.Image[5]);

  const forms::TBitmap& shown = main.imtobble->Bitmap();
  const forms::TBitmap small = Pattern(40, 30, 6);
  const std::vector<std::pair<int, int>> corners{{0, 0}, {39, 29}, {40, 0}, {0, 30}, {639, 479}};
  for (const auto& [x, y] : corners)
    EXPECT_EQ(shown.Pixel(x, y), x < 40 && y < 30 ? small.Pixel(x, y) : scratch.Pixel(x, y))
        << x << "," << y;
}

TEST_F(PictureChange, TheTimerStopsForTheChangeAndTicksAgainOnePeriodAfterIt) {
  auto& main = Create();
  main.lbtext->Items = {"image2", "after", "more", "end"};
  main.SkipNextPicture = false;
  RecordTicks(main);
  const std::int64_t changeEnds = kFirstTick + 5 * 2 * kRowSteps;

  RunFor(changeEnds + 2 * kFirstTick + 1);

  EXPECT_EQ(tickTimes, (std::vector<std::int64_t>{kFirstTick, changeEnds + kFirstTick,
                                                  changeEnds + 2 * kFirstTick}));
  EXPECT_EQ(os.dispatches, 2 * 95);
  EXPECT_EQ(main.l1->Caption(), "end");
}

TEST_F(PictureChange, AKeyInTheFirstWipeStopsItAtItsNextStepAndSkipsTheSecondButTheTickEnds) {
  auto& main = Create();
  main.lbtext->Items = {"image2", "caption"};
  main.SkipNextPicture = false;
  const forms::TBitmap before = main.imtobble->Bitmap();
  bool nested = false, endedInside = false;
  // Due between the dispatches after steps 10 and 15: the key arrives after step 15.
  os.At(kFirstTick + 52, [&] {
    nested = !main.tmSpeed->Enabled() && os.paints.size() == 15;
    main.KeyPress('x');
    endedInside = app->Terminated() && main.l1->Caption().empty();
  });

  RunFor(60000);

  EXPECT_TRUE(nested);
  EXPECT_TRUE(endedInside) << "the close is allowed inside the dispatch, before the captions move";
  EXPECT_TRUE(app->Terminated());
  EXPECT_FALSE(Called("LoopGaveUp"));
  EXPECT_EQ(os.paints.size(), 15u);  // none after the key: neither wipe repaints again
  EXPECT_EQ(os.nowMs, kFirstTick + 5 * 15);
  EXPECT_EQ(drawCount, 2);
  EXPECT_TRUE(main.tmSpeed->Enabled());
  EXPECT_EQ(main.l1->Caption(), "caption");
  EXPECT_EQ(main.ScriptIndex, 2);
  // Black down to the band of step 15 (rows 14 to 17), the old picture below it; the incoming
  // page reached the scratch bitmap only.
  const forms::TBitmap& shown = main.imtobble->Bitmap();
  for (int y = 0; y < 480; ++y)
    ASSERT_EQ(shown.Pixel(320, y), y < 18 ? forms::TRgb{} : before.Pixel(320, y)) << "row " << y;
  EXPECT_TRUE(main.imtemp->Bitmap().SameImage(Drawn(main, 2)));
}

TEST_F(PictureChange, AMouseMoveInTheSecondWipeLeavesTheNewPictureHalfIn) {
  auto& main = Create();
  main.lbtext->Items = {"image2", "caption"};
  main.SkipNextPicture = false;
  draws = {0, 2};  // to black top-down, to the page bottom-up
  os.At(kFirstTick + 1, [&] { main.MouseMove(10, 10); });  // the origin, in the first wipe
  // After step 10 of the second wipe.
  os.At(kFirstTick + 5 * (kRowSteps + 10), [&] { main.MouseMove(10, 30); });

  RunFor(60000);

  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(os.paints.size(), static_cast<std::size_t>(kRowSteps + 10));
  EXPECT_EQ(main.l1->Caption(), "caption");
  // Bottom-up from band 476: ten steps copied rows 467 to 479.
  const forms::TBitmap page = Drawn(main, 2);
  const forms::TBitmap& shown = main.imtobble->Bitmap();
  for (int y = 0; y < 480; ++y)
    ASSERT_EQ(shown.Pixel(100, y), y >= 467 ? page.Pixel(100, y) : forms::TRgb{}) << "row " << y;
}

TEST_F(PictureChange, ARefusedCloseLeavesTheSlideshowRunningAndTheNextChangeWipesInFull) {
  os.passwordSetting = 1;
  os.verifierAnswers = {false};
  auto& main = Create();
  main.lbtext->Items = {"image2", "a", "image3", "b"};
  main.SkipNextPicture = false;
  os.At(kFirstTick + 52, [&] { main.KeyPress(' '); });
  const std::int64_t secondTick = kFirstTick + 5 * 15 + kFirstTick;
  std::size_t paintsBefore = 0;
  os.At(secondTick, [&] { paintsBefore = os.paints.size(); });

  RunFor(secondTick + 5 * 2 * kRowSteps + 1);

  EXPECT_FALSE(app->Terminated());
  EXPECT_EQ(os.CallsStartingWith("VerifyPassword(").size(), 1u);
  EXPECT_EQ(os.cursorCounter, -1);  // shown for the prompt, hidden again
  EXPECT_EQ(paintsBefore, 15u);
  EXPECT_EQ(os.paints.size() - paintsBefore, static_cast<std::size_t>(2 * kRowSteps));
  EXPECT_FALSE(main.AbortRequested);
  EXPECT_TRUE(main.imtobble->Bitmap().SameImage(Drawn(main, 3)));
  EXPECT_EQ(main.l1->Caption(), "b");
  EXPECT_EQ(main.l2->Caption(), "a");
}

}  // namespace
