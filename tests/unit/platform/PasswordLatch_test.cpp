/*
 * Feeds PasswordLatch a row of readings and compares its answer to each: Start, where a case has
 * one, comes first, then one Required call per reading. Once a password is required it stays so,
 * whatever is read later. Unreadable raises it only as the very first reading; after Off it
 * changes nothing.
 */
#include "platform/PasswordLatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace platform {
namespace {

using enum PasswordSetting;

TEST(PasswordLatchTest, DecidedAtTheStartAndOnlyRaisedAfterwards) {
  struct Case {
    const char* label;
    std::optional<PasswordSetting> atStart;  // nullopt: no lock start was seen
    std::vector<PasswordSetting> reads;      // one per close request
    std::vector<bool> required;
  };
  const Case cases[] = {
      {"off stays off", Off, {Off, Unreadable, Off}, {false, false, false}},
      {"off, then switched on", Off, {Off, On, Off, Unreadable}, {false, true, true, true}},
      {"on stays on whatever a read finds", On, {Off, Unreadable, On}, {true, true, true}},
      {"unreadable at the start asks", Unreadable, {Off, Off}, {true, true}},
      {"without a start the first request decides", std::nullopt, {Unreadable, Off}, {true, true}},
      {"without a start, off until switched on", std::nullopt, {Off, Unreadable, On, Off},
       {false, false, true, true}},
  };
  for (const Case& c : cases) {
    PasswordLatch latch;
    // Without a start the first Required call decides: Unreadable gives true, and the Off after it
    // stays true.
    if (c.atStart) latch.Start(*c.atStart);
    std::vector<bool> required;
    for (const PasswordSetting read : c.reads) required.push_back(latch.Required(read));
    EXPECT_EQ(required, c.required) << c.label;
  }
}

}  // namespace
}  // namespace platform
