/*
 * Two tables fix how command-line text becomes a mode letter and a 32-bit number. The letter is
 * the second character, upper-cased, whatever the first one is. The number parser answers
 * malformed or out-of-range text with no value. Both functions are called directly, without a
 * platform.
 */
#include "host/CommandLine.h"

#include <gtest/gtest.h>

#include "forms/StrToInt.h"

namespace {

// Later characters are ignored, so "/c:1234" gives "C". Fewer than two characters give an empty
// letter.
TEST(ModeLetter, FollowsTheFirstArgumentsSecondCharacter) {
  const struct {
    const char* argument;
    const char* letter;
  } cases[] = {
      {"/s", "S"},   {"-s", "S"},      {"/S:123", "S"}, {"xs", "S"},  {"/p", "P"},
      {"/P", "P"},   {"/c", "C"},      {"/c:1234", "C"}, {"/a", "A"}, {"", ""},
      {"/", ""},     {"s", ""},        {"/p:1234", "P"}, {"/x", "X"}, {"/\xe9", "\xe9"},
      {"//", "/"},   {"/1", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::ModeLetterOf(c.argument), c.letter) << c.argument;
}

// Hexadecimal fills all 32 bits, so "$FFFFFFFF" is −1. Leading zeros do not count as overflow, but
// "$100000000" does. Leading spaces are skipped; trailing ones are refused.
TEST(StrToInt, ReadsDecimalAndDollarHexadecimalOnly) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"1234", 1234},
      {"-1", -1},
      {"+5", 5},
      {" 12", 12},
      {"   -7", -7},
      {"0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$ff", 255},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$000000001", 1},
      {"$100000000", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"12 ", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"0x10", std::nullopt},
      {"-$10", std::nullopt},
      {"$-10", std::nullopt},
      {"abc", std::nullopt},
      {"1e3", std::nullopt},
      {"\t12", std::nullopt},
      {"12\xff", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::StrToInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
