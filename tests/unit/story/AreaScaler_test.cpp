/*
 * Checks that the scaler averages when reducing, blends when enlarging, and hands on each target
 * row once its source rows are in. The tests feed grey rows from the top down and compare what the
 * callback collected with values worked out by hand. The constructor takes the source size, the
 * centred crop, the target size and the callback, in that order.
 */
#include "story/AreaScaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Row = std::vector<std::uint8_t>;

// Every row the scaler sends, in the order sent, with its number.
struct Collected {
  std::vector<int> numbers;
  std::vector<Row> rows;
  // The callback holds a pointer to this object, so the collector must outlive the scaler. The
  // width is the target's, in pixels of three bytes.
  story::AreaScaler::RowOut Out(int width) {
    return [this, width](int y, const std::uint8_t* rgb) {
      numbers.push_back(y);
      rows.emplace_back(rgb, rgb + 3 * width);
    };
  }
};

Row Grey(std::initializer_list<int> levels) {
  Row row;
  for (int level : levels) row.insert(row.end(), 3, static_cast<std::uint8_t>(level));
  return row;
}

// Each target pixel covers 2 x 2 source pixels: (0 + 100 + 20 + 80) / 4 = 50 and (200 + 40 + 0 +
// 0) / 4 = 60.
TEST(AreaScaler, AveragesTheAreaUnderEachPixelWhenReducing) {
  Collected got;
  story::AreaScaler scaler(4, 2, 4, 2, 2, 1, got.Out(2));
  scaler.AddRow(Grey({0, 100, 200, 40}).data());
  EXPECT_FALSE(scaler.Done());
  scaler.AddRow(Grey({20, 80, 0, 0}).data());
  ASSERT_TRUE(scaler.Done());
  EXPECT_EQ(got.rows, std::vector<Row>{Grey({50, 60})});
}

// The middle pixel gives half its weight to each side: (0 + 45) / 1.5 = 30 and (45 + 180) / 1.5 =
// 150.
TEST(AreaScaler, SharesAPixelSplitBetweenTwoTargets) {
  Collected got;
  story::AreaScaler scaler(3, 1, 3, 1, 2, 1, got.Out(2));  // 1.5 source pixels each
  scaler.AddRow(Grey({0, 90, 180}).data());
  EXPECT_EQ(got.rows, std::vector<Row>{Grey({30, 150})});
}

TEST(AreaScaler, BlendsNeighboursWhenEnlarging) {
  Collected got;
  story::AreaScaler scaler(2, 1, 2, 1, 4, 1, got.Out(4));
  scaler.AddRow(Grey({0, 100}).data());
  EXPECT_EQ(got.rows, std::vector<Row>{Grey({0, 25, 75, 100})});
}

TEST(AreaScaler, ScalesOnlyTheCentredCrop) {
  Collected got;
  story::AreaScaler scaler(4, 1, 2, 1, 1, 1, got.Out(1));
  scaler.AddRow(Grey({255, 10, 30, 255}).data());
  EXPECT_EQ(got.rows, std::vector<Row>{Grey({20})});
}

TEST(AreaScaler, SendsEachRowOnceItsSourceRowsHaveComeAndIgnoresTheRest) {
  Collected got;
  story::AreaScaler scaler(1, 1000, 1, 600, 1, 6, got.Out(1));  // rows 200 to 799, 100 each
  const Row row = Grey({7});
  for (int y = 0; y < 1000; ++y) {
    scaler.AddRow(row.data());
    // After source row 299 this gives (300 - 200) / 100 = 1. The clamp keeps 0 above the crop and
    // 6 below it.
    const int sent = std::clamp((y + 1 - 200) / 100, 0, 6);
    ASSERT_EQ(static_cast<int>(got.numbers.size()), sent) << "after source row " << y;
  }
  EXPECT_EQ(got.numbers, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(got.rows.front(), row);
  EXPECT_TRUE(scaler.Done());
}

}  // namespace
