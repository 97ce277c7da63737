// Where the picture goes in each mode, and whether the slideshow runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slideshow/SlideshowTest.h"

namespace {

class Layout : public slideshow_test::SlideshowTest {};

// The caption stack takes 202 pixels at font height 13. At 1024 x 768 that leaves 566, so the top
// is (566 - 240) / 2 = 163 and the left (1024 - 320) / 2 = 352. The whole picture needs more than
// 1024 across and more than 768 down: 1280 x 768 and 1024 x 1024 both get the quarter. When the
// band is shorter than the picture, as at 800 x 300, the top stops at 0.
TEST_F(Layout, FullScreenCentresTheQuarterOrWholePictureAboveTheCaptionStack) {
  const struct {
    int screenWidth, screenHeight;
    int fontTextHeight;  // the system font: 13 at 96 pixels per inch
    forms::TRect picture;
  } cases[] = {
      {1024, 768, 13, {352, 163, 320, 240}},  {1280, 1024, 13, {320, 171, 640, 480}},
      {1280, 768, 13, {480, 163, 320, 240}},  {1024, 1024, 13, {352, 291, 320, 240}},
      {1025, 769, 13, {192, 43, 640, 480}},   {640, 480, 13, {160, 19, 320, 240}},
      {800, 442, 13, {240, 0, 320, 240}},     {800, 441, 13, {240, 0, 320, 240}},
      {800, 300, 13, {240, 0, 320, 240}},
      // A larger font scales the stack to 249 pixels, and the picture's band shrinks with it.
      {1024, 768, 16, {352, 139, 320, 240}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight) +
                 ", font " + std::to_string(c.fontTextHeight));
    // Screen and font have to be set before Create, which lays the form out from them.
    os.screenWidth = c.screenWidth;
    os.screenHeight = c.screenHeight;
    os.formFontTextHeight = c.fontTextHeight;
    auto& main = Create({"/s"});
    ASSERT_EQ(main.Height(), c.screenHeight);
    EXPECT_EQ(main.imtobble->BoundsRect(), c.picture);
    EXPECT_TRUE(main.tmSpeed->Enabled());
    EXPECT_TRUE(main.SkipNextPicture);
  }
}

// The scale follows the screen's width: in the same preview window the picture is 95 wide from a
// 1024 screen and 122 from an 800 one. Without a window it keeps its full 640 x 480.
TEST_F(Layout, PreviewPutsTheScaledPictureAtTopFiveCentredAndConfigurationLaysOutNothing) {
  const struct {
    const char* name;
    int screenWidth;
    std::vector<std::string> arguments;
    forms::TRect picture;
    bool running;
  } cases[] = {
      {"preview from 1024", 1024, {"/p", "1234"}, {29, 5, 95, 71}, true},
      {"preview from 800", 800, {"/p", "1234"}, {15, 5, 122, 91}, true},
      {"preview without a window", 1024, {"/p"}, {35, 5, 640, 480}, true},
      {"configuration", 1024, {"/c"}, {44, 8, 640, 480}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The window outlives the loop's passes, so it is added only once.
    if (!os.windows.count(1234)) os.AddWindow("preview", 1234);
    os.screenWidth = c.screenWidth;
    auto& main = Create(c.arguments);
    EXPECT_EQ(main.imtobble->BoundsRect(), c.picture);
    EXPECT_EQ(main.tmSpeed->Enabled(), c.running);
    EXPECT_EQ(main.SkipNextPicture, c.running);
  }
}

// A host's window that the host resizes: the full-screen layout again, for the new size.
TEST_F(Layout, AFullScreenFormResizedByTheWindowSystemLaysOutItsPictureAgain) {
  os.screenWidth = 1024;
  os.screenHeight = 768;
  auto& main = Create({"/s"});
  // The screen stays 1024 x 768, so the results can only come from the size passed to Resized.
  // Returning to the first size shows that no rounding or scaling builds up.
  const struct {
    int width, height;
    forms::TRect picture;
  } sizes[] = {{1280, 1024, {320, 171, 640, 480}}, {800, 300, {240, 0, 320, 240}},
               {1024, 768, {352, 163, 320, 240}}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    main.Resized(s.width, s.height);
    EXPECT_EQ(main.BoundsRect(), (forms::TRect{0, 0, s.width, s.height}));
    EXPECT_EQ(main.imtobble->BoundsRect(), s.picture);
  }
  EXPECT_TRUE(main.tmSpeed->Enabled());
}

TEST_F(Layout, AFormThatIsNotFullScreenKeepsItsPictureWhenResized) {
  os.AddWindow("preview", 1234);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/p", "1234"}, std::vector<std::string>{"/c"}}) {
    auto& main = Create(arguments);
    // A copy taken before the resize; a full-screen layout at 1280 x 1024 would move the picture
    // to 320, 171.
    const forms::TRect picture = main.imtobble->BoundsRect();
    main.Resized(1280, 1024);
    EXPECT_EQ(main.imtobble->BoundsRect(), picture) << arguments[0];
  }
}

}  // namespace
