// A story of the user's own filling a large screen: the caption rows grown with the screen's
// height, the title card and the photos made at the whole space above them, and wipes that take
// as many steps as on the 640 x 480 picture. The built-in story keeps its layout.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "content/Content.h"
#include "posix/FileTestSupport.h"
#include "settings/FillScreen.h"
#include "settings/StoryChoice.h"
#include "slideshow/SlideshowTest.h"

namespace {
using posixfs::testsupport::TempDir;
using posixfs::testsupport::WriteBytes;

constexpr forms::TRgb kPhoto{200, 30, 40}, kBlack{0, 0, 0};
constexpr forms::TRgb kRingGold{240, 200, 96};

struct Row {
  int height, font;
};
struct Point {
  int x, y;
};

class FillScreen : public slideshow_test::SlideshowTest {
 protected:
  FillScreen() { os.photos[dir / "one.jpg"] = kPhoto; }
  void ChooseStory() {
    WriteBytes(dir / "story.txt", "name: Biscuit\n[opening]\nHello.\n[photo] one.jpg\nOne.\n");
    settings::SaveStoryChoice(os, dir / "story.txt");
  }
  static std::vector<Row> Rows(const slideshow::Tfmmain& main) {
    std::vector<Row> rows;
    for (const forms::TLabel* row :
         {main.Label1, main.l1, main.l2, main.l3, main.l4, main.l5, main.l6, main.l7, main.l8})
      rows.push_back({row->Height(), row->Font().Height});
    return rows;
  }
  // Real time, with a deadline: the photo is decoded on a thread of its own.
  static bool WaitReady(slideshow::Tfmmain& main) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!main.Pictures->Ready(0))
      if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
  }
  TempDir dir;
};

bool operator==(const Row& a, const Row& b) { return a.height == b.height && a.font == b.font; }
void PrintTo(const Row& r, std::ostream* out) { *out << r.height << "/" << r.font; }

TEST_F(FillScreen, TheStoryTakesTheSpaceAboveRowsGrownWithTheScreenAndWipesKeepTheirSteps) {
  const struct {
    int width, height;
    std::vector<Row> rows;  // Label1, l1 ... l8: height / font pixel height
    int pictureHeight;      // above l8's top
    Point ring;     // a point on the title card's gold ring, drawn at the larger size
  } cases[] = {
      {1920, 1080,
       {{52, 33}, {36, 33}, {28, 25}, {22, 20}, {20, 16}, {16, 13}, {13, 11}, {11, 9}, {10, 8}},
       872, {960, 61}},
      {3840, 2160,
       {{105, 67}, {73, 67}, {56, 50}, {44, 40}, {40, 33}, {33, 27}, {27, 23}, {23, 18}, {21, 16}},
       1738, {1920, 123}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    os.screenWidth = c.width;
    os.screenHeight = c.height;
    os.registry.clear();
    ChooseStory();
    settings::SaveFillChoice(os, true);
    auto& main = Create();
    ASSERT_TRUE(main.Pictures);
    EXPECT_EQ(Rows(main), c.rows);
    EXPECT_EQ(main.l8->Top(), c.pictureHeight);
    EXPECT_EQ(main.imtobble->BoundsRect(), (forms::TRect{0, 0, c.width, c.pictureHeight}));

    const forms::TBitmap& card = main.imtobble->Bitmap();
    ASSERT_EQ(card.Width(), c.width);
    ASSERT_EQ(card.Height(), c.pictureHeight);
    EXPECT_EQ(card.Pixel(c.ring.x, c.ring.y), kRingGold);

    // The photo, decoded at the picture's size, comes in at its marker through both wipes.
    ASSERT_TRUE(LetThePortraitIn(main));
    app->ProcessMessages();
    ASSERT_TRUE(WaitReady(main));
    draws = {1, 0};  // to black left to right; the first photo always enters from the top
    os.paints.clear();
    for (int tick = 0; tick < 20 && os.paints.empty(); ++tick) main.AdvanceScript();
    EXPECT_EQ(main.l1->Caption(), "One.");
    EXPECT_EQ(os.paints.size(), 637u + 477u) << "as many steps as on a 640 x 480 picture";
    ASSERT_FALSE(os.paints.empty());
    EXPECT_EQ(os.paints.back().area,
              (forms::TRect{0, 476 * c.pictureHeight / 480, c.width,
                            c.pictureHeight - 476 * c.pictureHeight / 480}));
    const forms::TBitmap& shown = main.imtobble->Bitmap();
    ASSERT_EQ(shown.Width(), c.width);
    for (const Point corner :
         {Point{0, 0}, Point{c.width - 1, 0}, Point{c.width - 1, c.pictureHeight - 1}})
      EXPECT_EQ(shown.Pixel(corner.x, corner.y), kPhoto) << corner.x << "," << corner.y;
  }
}

TEST_F(FillScreen, TheBuiltInStoryThePreviewAndAnUnsetChoiceKeepTodaysLayout) {
  const struct {
    const char* name;
    bool ownStory, fill;
    std::vector<std::string> arguments;
  } cases[] = {
      {"the built-in story with fill on", false, true, {"/s"}},
      {"the own story with fill off", true, false, {"/s"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    os.screenWidth = 1920;
    os.screenHeight = 1080;
    os.registry.clear();
    if (c.ownStory) ChooseStory();
    settings::SaveFillChoice(os, c.fill);
    auto& main = Create(c.arguments);
    EXPECT_EQ(main.imtobble->BoundsRect(), (forms::TRect{640, 199, 640, 480}));
    EXPECT_EQ(Rows(main), (std::vector<Row>{{50, 32}, {35, 32}, {27, 24}, {21, 19}, {19, 16},
                                            {16, 13}, {13, 11}, {11, 9}, {10, 8}}));
    EXPECT_EQ(main.imtemp->Bitmap().Width(), 640);
    if (c.ownStory) EXPECT_EQ(main.imtobble->Bitmap().Width(), 640);
    else EXPECT_EQ(main.lbtext->Items, content::ScriptRows());
  }

  // The preview of a story, with fill on, stays the small picture it always was.
  os.registry.clear();
  ChooseStory();
  settings::SaveFillChoice(os, true);
  const platform::WindowHandle host = os.AddWindow("Display Properties");
  auto& preview = Create({"/p", std::to_string(host)});
  ASSERT_TRUE(preview.Pictures);
  EXPECT_EQ(preview.imtobble->Bitmap().Width(), 640);
  EXPECT_EQ(preview.imtemp->Bitmap().Width(), 640);
}

}  // namespace
