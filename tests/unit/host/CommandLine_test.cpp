/*
 * Pins down how command-line text becomes a mode letter, a number, a window handle and settings.
 * The first three tests are tables whose rows go straight into functions that take the text or the
 * argument list as a parameter. The last one sets the arguments on the headless machine and calls
 * the functions without parameters, so it covers mode, handle and switches read from one and the
 * same command line.
 */
#include "host/CommandLine.h"

#include <gtest/gtest.h>

#include "forms/StrToInt.h"
#include "support/HeadlessTest.h"

namespace {

TEST(ModeLetter, FollowsTheFirstArgumentsSecondCharacter) {
  // The first character is not checked, so "xs" gives "S" just as "/s" does. Fewer than two
  // characters give an empty letter, and a byte outside ASCII comes back unchanged.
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

TEST(StrToInt, ReadsDecimalAndDollarHexadecimalOnly) {
  // Hexadecimal fills all 32 bits and wraps into the sign, so "$FFFFFFFF" is -1, while decimal
  // stops at the signed limits. Leading zeros don't count towards the width: "$000000001" is 1,
  // but "$100000000" is refused. Leading spaces are skipped; a leading tab or a trailing space
  // refuses the whole text.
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

// The settings a host passes after its own arguments, read wherever they stand; a switch without
// a usable value is passed over, and the last of a kind counts.
TEST(Switches, AreReadAfterTheModeAndHostArguments) {
  using Args = std::vector<std::string>;
  const struct {
    const char* name;
    Args arguments;
    // The expected speed is ten minus the number given, for 1 to 10: "10" becomes 0 and "1"
    // becomes 9.
    std::optional<std::int32_t> speed;
    std::optional<std::string> story;
    Args kept;  // what a hosted start keeps
  } cases[] = {
      {"none", {"/s"}, std::nullopt, std::nullopt, {}},
      {"after a host's root", {"--root", "-speed", "10", "-story", "/p/s.txt"}, 0, "/p/s.txt",
       {"-speed", "10", "-story", "/p/s.txt"}},
      {"two dashes, before the window", {"--speed", "1", "--window-id", "0x2a"}, 9, std::nullopt,
       {"--speed", "1"}},
      {"after a preview's window", {"/p", "1234", "-speed", "5"}, 5, std::nullopt,
       {"-speed", "5"}},
      {"a story path in any language", {"/c", "-story", R"(D:\Фото\story.txt)"}, std::nullopt,
       R"(D:\Фото\story.txt)", {"-story", R"(D:\Фото\story.txt)"}},
      {"the last counts", {"/s", "-speed", "2", "-speed", "7"}, 3, std::nullopt,
       {"-speed", "2", "-speed", "7"}},
      {"off the panel", {"/s", "-speed", "0", "-speed", "11"}, std::nullopt, std::nullopt,
       {"-speed", "0", "-speed", "11"}},
      {"no number", {"/s", "-speed", "fast"}, std::nullopt, std::nullopt, {"-speed", "fast"}},
      {"no value", {"/s", "-story"}, std::nullopt, std::nullopt, {}},
      {"an empty story", {"/s", "-story", ""}, std::nullopt, std::nullopt, {"-story", ""}},
      {"a value that looks like a switch", {"-story", "-speed", "4"}, std::nullopt, "-speed", {"-story", "-speed"}},
      {"unknown switches", {"-root", "-fps", "-speedy", "3"}, std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::SwitchesOf(c.arguments), (host::Switches{c.speed, c.story}));
    // Kept arguments stay as written, unconverted: "-speed 11" and an empty story survive here
    // though they set nothing, and repeats all stay. Only a switch with nothing after it is
    // dropped.
    EXPECT_EQ(host::SwitchArguments(c.arguments), c.kept);
  }
}

using SwitchedCommandLine = testing_support::HeadlessTest;

TEST_F(SwitchedCommandLine, LeavesTheModeLetterAndTheWindowHandleAsTheyWere) {
  os.arguments = {"/p", "1234", "-speed", "3", "-story", "s.txt"};
  EXPECT_EQ(host::ModeLetter(), "P");
  EXPECT_EQ(host::WindowHandleArgument(), 1234);
  // The 3 on the command line arrives as 10 - 3 = 7.
  EXPECT_EQ(host::CommandLineSwitches(), (host::Switches{7, "s.txt"}));
}

}  // namespace
