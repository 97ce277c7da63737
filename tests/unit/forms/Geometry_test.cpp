#include "forms/Geometry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using forms::TRect;

TEST(GlyphImages, CountFollowsTheWidthOverTheHeightAndTheDisabledImageIsTheSecond) {
  const struct {
    int width, height, count;
    TRect normal, disabled;
  } cases[] = {
      {36, 18, 2, {0, 0, 18, 18}, {18, 0, 18, 18}},  // normal and disabled side by side
      {32, 16, 2, {0, 0, 16, 16}, {16, 0, 16, 16}},
      {54, 18, 3, {0, 0, 18, 18}, {18, 0, 18, 18}},  // not the left half: a third
      {72, 18, 4, {0, 0, 18, 18}, {18, 0, 18, 18}},
      {90, 18, 1, {0, 0, 90, 18}, {0, 0, 90, 18}},  // five would be more than a glyph holds
      {18, 18, 1, {0, 0, 18, 18}, {0, 0, 18, 18}},  // no disabled image: the normal one
      {40, 18, 1, {0, 0, 40, 18}, {0, 0, 40, 18}},  // not a whole number of squares
      {16, 18, 1, {0, 0, 16, 18}, {0, 0, 16, 18}},
      {0, 18, 1, {0, 0, 0, 18}, {0, 0, 0, 18}},
      {36, 0, 1, {0, 0, 36, 0}, {0, 0, 36, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(forms::GlyphImageCount(c.width, c.height), c.count);
    EXPECT_EQ(forms::GlyphImageRect(c.width, c.height, true), c.normal);
    EXPECT_EQ(forms::GlyphImageRect(c.width, c.height, false), c.disabled);
  }
}

enum class Fit { Plain, Centre, Stretch, StretchAndCentre };

std::unique_ptr<forms::TImage> PictureControl(int pictureWidth, int pictureHeight, int width,
                                              int height, Fit fit) {
  auto image = std::make_unique<forms::TImage>(nullptr);
  image->SetBounds(7, 9, width, height);
  if (pictureWidth > 0)
    image->Picture =
        std::make_shared<forms::TBitmapGraphic>(forms::TBitmap(pictureWidth, pictureHeight));
  image->Stretch = fit == Fit::Stretch || fit == Fit::StretchAndCentre;
  image->Center = fit == Fit::Centre || fit == Fit::StretchAndCentre;
  return image;
}

TEST(PictureLayout, StretchedOverTheControlElseAtItsOwnSizeCentredOrTopLeft) {
  const struct {
    int pw, ph, w, h;
    Fit fit;
    TRect expected;
  } cases[] = {
      {640, 480, 640, 480, Fit::Plain, {0, 0, 640, 480}},
      {640, 480, 320, 240, Fit::Stretch, {0, 0, 320, 240}},
      {640, 480, 1280, 1024, Fit::Stretch, {0, 0, 1280, 1024}},  // not kept in proportion
      {640, 480, 320, 240, Fit::Plain, {0, 0, 640, 480}},         // cut by the control
      {81, 70, 81, 70, Fit::Centre, {0, 0, 81, 70}},
      {81, 70, 100, 80, Fit::Centre, {9, 5, 81, 70}},    // odd spare pixel on the right
      {81, 70, 100, 80, Fit::Plain, {0, 0, 81, 70}},
      {81, 70, 100, 80, Fit::StretchAndCentre, {0, 0, 100, 80}},  // stretch wins
      {100, 80, 81, 70, Fit::Centre, {-9, -5, 100, 80}},  // larger: overhangs both sides
      {0, 0, 100, 80, Fit::Stretch, {0, 0, 0, 0}},         // no picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " in " << c.w << "x" << c.h
                                    << " fit " << static_cast<int>(c.fit));
    EXPECT_EQ(forms::PictureRect(*PictureControl(c.pw, c.ph, c.w, c.h, c.fit)), c.expected);
  }
}

TEST(PictureLayout, APictureAreaShowsWhereItLandsWithAPixelOfMarginWithinTheControl) {
  const struct {
    int pw, ph, w, h;
    Fit fit;
    TRect area, expected;
  } cases[] = {
      // Halved: row 10 lands on half of row 5; rounded outwards, then a pixel each side.
      {640, 480, 320, 240, Fit::Stretch, {0, 10, 640, 1}, {0, 4, 320, 3}},
      // Doubled: column 100 covers 200 and 201.
      {640, 480, 1280, 960, Fit::Stretch, {100, 0, 1, 480}, {199, 0, 4, 960}},
      // At its own size the margin is kept all the same.
      {640, 480, 640, 480, Fit::Plain, {0, 100, 640, 2}, {0, 99, 640, 4}},
      {640, 480, 640, 480, Fit::Stretch, {0, 100, 640, 2}, {0, 99, 640, 4}},
      {81, 70, 101, 80, Fit::Centre, {0, 0, 1, 1}, {9, 4, 3, 3}},
      {640, 480, 640, 480, Fit::Stretch, {0, 0, 10, 10}, {0, 0, 11, 11}},  // cut at the corner
      {640, 480, 640, 480, Fit::Plain, {600, 470, 40, 10}, {599, 469, 41, 11}},
      // A part of a larger centred picture that the control cuts off shows nowhere.
      {100, 80, 81, 70, Fit::Centre, {0, 0, 5, 5}, {0, 0, 0, 0}},
      {0, 0, 100, 80, Fit::Stretch, {0, 0, 5, 5}, {0, 0, 100, 80}},  // no picture: all of it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " in " << c.w << "x" << c.h
                                    << " fit " << static_cast<int>(c.fit) << " area "
                                    << c.area.Left << "," << c.area.Top);
    EXPECT_EQ(forms::PictureAreaRect(*PictureControl(c.pw, c.ph, c.w, c.h, c.fit), c.area),
              c.expected);
  }
}

}  // namespace
