/*
 * Checks how a raw command line is cut into arguments, with a table of lines and the lists they
 * must give. The splitting works on single bytes, so values above 0x7F pass through unchanged.
 */
#include "forms/ParamStr.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitCommandLine, BlanksSeparateQuotesGroupAndAnEmptyArgumentEndsTheList) {
  using Args = std::vector<std::string>;
  // The first word, quoted or not, is the program and is left out, so "saver.scr" alone gives an
  // empty list.
  const struct {
    const char* line;
    Args args;
  } cases[] = {
      {"saver.scr /s", {"/s"}},
      {"\"C:\\Program Files\\saver.scr\" /p 1234", {"/p", "1234"}},
      {"saver.scr   /c:1234\t", {"/c:1234"}},
      {"saver.scr /p \"12 34\"", {"/p", "12 34"}},
      {"saver.scr a\"b c\"d", {"ab cd"}},
      {"saver.scr \"\" /s", {"/s"}},           // empty quotes before an argument are skipped
      {"saver.scr \"\"\"\" x", {"x"}},
      {"saver.scr \\\"/s\\\"", {"\\/s\\"}},  // no escape character: backslashes stay
      {"saver.scr \"unterminated /s", {"unterminated /s"}},
      {"saver.scr", {}},
      {"", {}},
      {"saver.scr \x01/s\x7f", {"/s\x7f"}},  // control characters separate, DEL does not
      {"saver.scr /\xe9 \xff", {"/\xe9", "\xff"}},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::SplitCommandLine(c.line), c.args) << c.line;
  EXPECT_TRUE(forms::SplitCommandLine(nullptr).empty());
}

}  // namespace
