// The end of the full-screen saver on input: the pointer more than 5 pixels from where it was
// first reported, or any character key.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "slideshow/SlideshowTest.h"

namespace {

class SaverInput : public slideshow_test::SlideshowTest {};

// On a 1024 x 768 screen the picture covers x 352..671, y 163..402 and the caption band starts
// at y 566; the rest is the bare form.
TEST_F(SaverInput, ThePointerEndsTheSaverOnceMoreThanFivePixelsFromItsFirstReport) {
  using Point = std::pair<int, int>;
  const struct {
    const char* name;
    bool panelShown;
    std::vector<Point> moves;  // form coordinates
    int endsAt;                // index of the move that ends the saver, −1 for none
    Point origin;
  } cases[] = {
      {"within 5 pixels", false, {{100, 100}, {105, 95}, {95, 105}}, -1, {100, 100}},
      {"6 to the right", false, {{100, 100}, {105, 95}, {95, 105}, {106, 100}}, 3, {100, 100}},
      {"6 up", false, {{100, 100}, {105, 95}, {95, 105}, {100, 94}}, 3, {100, 100}},
      {"two 3-pixel moves", false, {{100, 100}, {103, 100}, {106, 100}}, 2, {100, 100}},
      {"setup panel shown", true, {{100, 100}, {900, 100}, {100, 10}, {1000, 560}}, -1, {100, 100}},
      {"caption band", false, {{100, 600}, {900, 700}, {10, 767}}, -1, {-1, -1}},
      {"first move above the band becomes the origin", false,
       {{100, 600}, {100, 560}, {900, 700}, {105, 555}, {107, 560}}, 4, {100, 560}},
      {"picture reports its own coordinates", false, {{351, 163}, {352, 163}}, 1, {351, 163}},
      {"small moves over the picture", false, {{400, 200}, {405, 205}, {406, 200}}, 2, {48, 37}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& main = Create({"/s"});
    ASSERT_EQ(main.imtobble->BoundsRect(), (forms::TRect{352, 163, 320, 240}));
    if (c.panelShown) main.panSetup->Show();
    for (int i = 0; i < static_cast<int>(c.moves.size()); ++i) {
      main.MouseMove(c.moves[i].first, c.moves[i].second);
      const bool ended = c.endsAt >= 0 && i >= c.endsAt;
      ASSERT_EQ(app->Terminated(), ended) << "move " << i;
      ASSERT_EQ(main.AbortRequested, ended) << "move " << i;
    }
    EXPECT_EQ(main.MouseOriginX, c.origin.first);
    EXPECT_EQ(main.MouseOriginY, c.origin.second);
  }
}

TEST_F(SaverInput, AnyCharacterKeyEndsTheSaver) {
  for (const char key : {'a', 'Z', '5', ' ', '\r', '\x1b', '\t'}) {
    SCOPED_TRACE(static_cast<int>(key));
    auto& main = Create({"/s"});
    main.KeyPress(key);
    EXPECT_TRUE(main.AbortRequested);
    EXPECT_TRUE(app->Terminated());
  }
}

}  // namespace
