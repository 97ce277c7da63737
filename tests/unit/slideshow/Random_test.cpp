// The wipes' random numbers: seeded from the time of day, uniform over the range.
#include "slideshow/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/HeadlessTest.h"

namespace {

class RandomNumbers : public testing_support::HeadlessTest {
 protected:
  // The random source is shared by the whole process, so it is reset here to keep one test's seed
  // out of the next.
  ~RandomNumbers() override { slideshow::SetRandomSource(nullptr); }

  std::vector<int> DrawnAfterSeedingAt(const platform::LocalTime& time, int count) {
    // The clock must be set first, because Randomize takes its seed from it.
    os.now = time;
    slideshow::Randomize();
    std::vector<int> drawn;
    for (int i = 0; i < count; ++i) drawn.push_back(slideshow::Random(3));
    return drawn;
  }
};

TEST_F(RandomNumbers, TheSequenceFollowsTheTimeOfDayOfTheSeedAndCoversTheRangeEvenly) {
  const platform::LocalTime morning{2026, 12, 14, 5, 50, 7, 250};
  platform::LocalTime aMillisecondLater = morning;
  aMillisecondLater.millisecond += 1;

  const std::vector<int> first = DrawnAfterSeedingAt(morning, 3000);
  EXPECT_EQ(DrawnAfterSeedingAt(morning, 3000), first);
  EXPECT_NE(DrawnAfterSeedingAt(aMillisecondLater, 3000), first);

  std::array<int, 3> counts{};
  for (const int value : first) {
    // Checked before the value is used as an index into counts.
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 2);
    ++counts[value];
  }
  // An even spread is 1000 each, with a standard deviation near 26, so 150 either way is generous.
  for (const int count : counts) {
    EXPECT_GT(count, 850);
    EXPECT_LT(count, 1150);
  }
}

}  // namespace
