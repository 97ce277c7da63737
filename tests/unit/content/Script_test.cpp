/*
 * Checks the layout and the wording of the built-in script, then the splitter that turns script
 * text into rows. The layout test walks all 260 rows with a running index, block by block, so a
 * missing, extra or misplaced row shows up near the block where it occurs. Row numbers count from
 * zero throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Content.h"

namespace {

// The built-in script, page by page: marker (none for the note block), first and last row, the
// number of captions and the number of empty rows that follow them.
struct Block {
  const char* marker;
  int first, last, captions, empty;
};
// In each entry the marker, captions and empty rows add up to last - first + 1: image1 has 1 + 5 +
// 8 = 14 rows, 0 to 13, and the note block, with no marker, has 4 + 8 = 12 rows, 233 to 244.
constexpr Block kBlocks[] = {
    {"image1", 0, 13, 5, 8},      {"image2", 14, 31, 9, 8},     {"image3", 32, 52, 12, 8},
    {"image4", 53, 72, 11, 8},    {"image5", 73, 89, 8, 8},     {"image6", 90, 108, 10, 8},
    {"image7", 109, 126, 9, 8},   {"image8", 127, 145, 10, 8},  {"image9", 146, 161, 7, 8},
    {"image10", 162, 177, 7, 8},  {"image11", 178, 197, 11, 8}, {"image12", 198, 215, 9, 8},
    {"image13", 216, 232, 8, 8},  {nullptr, 233, 244, 4, 8},    {"image14", 245, 259, 0, 14},
};

// Compares the whole row, so "image15" or a caption that merely contains a marker does not count.
bool IsMarker(const std::string& row) {
  for (int k = 1; k <= 14; ++k)
    if (row == "image" + std::to_string(k)) return true;
  return false;
}

TEST(Script, FollowsThePageTable) {
  const std::vector<std::string>& rows = content::ScriptRows();
  ASSERT_EQ(rows.size(), 260u);
  int expectedFirst = 0;
  for (const Block& block : kBlocks) {
    SCOPED_TRACE(block.marker ? block.marker : "note block");
    ASSERT_EQ(block.first, expectedFirst);
    int row = block.first;
    if (block.marker) {
      EXPECT_EQ(rows[row], block.marker);
      ++row;
    }
    for (int i = 0; i < block.captions; ++i, ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      const std::string& caption = rows[row];
      EXPECT_FALSE(caption.empty());
      EXPECT_LE(caption.size(), 54u);
      EXPECT_FALSE(IsMarker(caption));
      // Bytes above 0x7F fail whether char is signed or not: as negative values they miss the
      // lower bound, otherwise the upper one.
      for (char c : caption) EXPECT_TRUE(c >= ' ' && c <= '~') << "character " << int(c);
    }
    for (int i = 0; i < block.empty; ++i, ++row) EXPECT_EQ(rows[row], "") << "row " << row;
    // By now row stands one past the block; for image1 it is 14.
    EXPECT_EQ(row - 1, block.last);
    expectedFirst = block.last + 1;
  }
  EXPECT_EQ(expectedFirst, 260);
}

TEST(Script, QuotedCaptionsAreVerbatim) {
  const std::vector<std::string>& rows = content::ScriptRows();
  ASSERT_EQ(rows.size(), 260u);
  const std::vector<std::pair<int, std::string>> quoted = {
      {1, "Tobble Quarrow, this is your life."},
      {2, "We will now show you memories from your past."},
      {3, "Please watch closely and enjoy these fond memories."},
      {4, "Remember Tobble."},
      {5, "We love you and made this screen saver just for you."},
      {217, "You know Tobble, it has been a long day."},
      {224, "We know how much you still like your naps!"},
      {233, "TOBBLE IS TAKING A NAP NOW!!"},
      {234, "HE CAN NOT BE DISTURBED!!"},
      {235, "HE WANTED US TO GIVE YOU THIS NOTE!!"},
      {236, "SO HERE IT IS!!"},
  };
  for (const auto& [row, text] : quoted) EXPECT_EQ(rows[row], text) << "row " << row;
}

TEST(Script, SplitsRowsAtLineFeeds) {
  struct Case {
    const char* text;
    std::vector<std::string> rows;
  };
  // A line feed ends a row rather than starting one, so "a\nb\n" gives two rows and empty text
  // gives none.
  const Case cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\n\n\n", {"a", "", ""}},
      {"a\r\nb\r\n\r\n", {"a", "b", ""}},  // a script saved with CR LF reads the same
      {"a\nlast", {"a", "last"}},          // text after the last line feed is a row too
      {"a\rb\n", {"a\rb"}},                // only a CR right before the LF is a line end
  };
  for (const Case& c : cases) EXPECT_EQ(content::SplitScriptRows(c.text), c.rows) << c.text;
}

}  // namespace
