// The script walk: which row each tick reads, when the picture changes, and how the captions
// climb the stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "content/Content.h"
#include "slideshow/SlideshowTest.h"

namespace {

using slideshow_test::PageColour;

std::array<std::string, 8> Stack(const slideshow::Tfmmain& main) {
  return {main.l1->Caption(), main.l2->Caption(), main.l3->Caption(), main.l4->Caption(),
          main.l5->Caption(), main.l6->Caption(), main.l7->Caption(), main.l8->Caption()};
}

// The page on screen in the small pictures, 0 for the picture the form started with.
int ShownPage(slideshow::Tfmmain& main) {
  const forms::TRgb corner = main.imtobble->Bitmap().Pixel(0, 0);
  for (int k = 1; k <= 14; ++k)
    if (corner == PageColour(k)) return k;
  return 0;
}

std::vector<std::string> Many(int count, const std::string& text) {
  return std::vector<std::string>(count, text);
}

class ScriptWalk : public slideshow_test::SlideshowTest {};

TEST_F(ScriptWalk, EachTickReadsOneRowAndAMarkerChangesThePictureBeforeTheRowAfterIt) {
  struct Checkpoint {
    int tick;
    std::vector<std::string> stack;  // l1 upward; the labels above are empty
    int scriptIndex;
    int changes;  // picture changes so far
    int page;     // page on screen
  };
  const struct {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Checkpoint> checkpoints;
  } cases[] = {
      {"marker and two rows",
       {"image2", "first", "second"},
       {{1, {"first"}, 2, 1, 2},
        {2, {"second", "first"}, 3, 1, 2},
        {3, {"first", "second", "first"}, 2, 2, 2}}},
      {"two markers in a row",
       {"image14", "image3", "after"},
       {{1, {"image3"}, 2, 1, 14}, {2, {"after", "image3"}, 3, 1, 14}}},
      {"marker as last row",
       {"one", "two", "image4"},
       {{2, {"two", "one"}, 2, 0, 0},
        {3, {"two", "two", "one"}, 4, 1, 4},
        {4, {"one", "two", "two", "one"}, 1, 1, 4}}},
      {"single row",
       {"only"},
       {{1, {"only"}, 1, 0, 0}, {7, Many(7, "only"), 1, 0, 0}, {8, Many(8, "only"), 1, 0, 0}}},
      {"near markers are text",
       {"Image2", "IMAGE2", "image15", "image0", "image02", "image2 ", " image2", "image"},
       {{1, {"Image2"}, 1, 0, 0},
        {8, {"image", " image2", "image2 ", "image02", "image0", "image15", "IMAGE2", "Image2"},
         8, 0, 0}}},
      {"eight empty rows",
       {"shown", "", "", "", "", "", "", "", ""},
       {{1, {"shown"}, 1, 0, 0},
        {8, {"", "", "", "", "", "", "", "shown"}, 8, 0, 0},
        {9, {}, 9, 0, 0}}},
      {"no rows", {}, {{1, {}, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& main = Create();
    UseSmallPictures(main, 8, 4);
    main.lbtext->Items = c.rows;
    main.SkipNextPicture = false;
    drawCount = 0;
    int tick = 0;
    for (const auto& expected : c.checkpoints) {
      while (tick < expected.tick) {
        main.tmSpeedTimer(main.tmSpeed);
        ++tick;
      }
      SCOPED_TRACE("tick " + std::to_string(tick));
      std::array<std::string, 8> stack{};
      std::copy(expected.stack.begin(), expected.stack.end(), stack.begin());
      EXPECT_EQ(Stack(main), stack);
      EXPECT_EQ(main.ScriptIndex, expected.scriptIndex);
      EXPECT_EQ(drawCount, 2 * expected.changes);
      EXPECT_EQ(ShownPage(main), expected.page);
    }
  }
}

TEST_F(ScriptWalk, BuiltInScriptComesBackToItsFirstRowEvery246TicksAndCaptionsClimbOneRowATick) {
  auto& main = Create();  // full screen: the first marker keeps the design picture
  UseSmallPictures(main, 8, 4);
  const std::vector<std::string>& rows = main.lbtext->Items;
  ASSERT_EQ(rows.size(), 260u);
  ASSERT_EQ(rows, content::ScriptRows());

  std::vector<int> firstRowTicks;
  std::vector<std::string> entered{""};  // what entered l1 at each tick, from tick 1
  for (int tick = 1; tick <= 2 * 246 + 1; ++tick) {
    main.tmSpeedTimer(main.tmSpeed);
    // Reading row 0, a marker, consumes row 1 with it; nothing else leaves the index at 2.
    if (main.ScriptIndex == 2) {
      firstRowTicks.push_back(tick);
      EXPECT_EQ(main.l1->Caption(), rows[1]);
    }
    if (tick == 1) {
      EXPECT_EQ(drawCount, 0) << "the first picture change is skipped";
    }
    entered.push_back(main.l1->Caption());
    const auto stack = Stack(main);
    for (int row = 1; row < 8 && row < tick; ++row)
      ASSERT_EQ(stack[row], entered[tick - row]) << "tick " << tick << ", l" << row + 1;
  }
  EXPECT_EQ(firstRowTicks, (std::vector<int>{1, 247, 493}));
  // Two draws per change: thirteen in the first pass (its first marker skipped), fourteen in
  // the second, and the one that opens the third.
  EXPECT_EQ(drawCount, 2 * (13 + 14 + 1));
}

}  // namespace
