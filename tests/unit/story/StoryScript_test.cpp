// A story's captions wrapped by their drawn width, and the script rows and markers it becomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "story/CaptionRows.h"
#include "story/StoryScript.h"
#include "story/Utf8.h"

namespace {
using Rows = std::vector<std::string>;

// Ten pixels a letter; a combining mark takes no room of its own.
int TenALetter(const std::string& text) {
  // Counts code points, not bytes: e with a combining accent is three bytes but one letter, 10
  // pixels.
  int letters = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Moves `at` past the character it reads, which is why the loop has no step of its own.
    const char32_t c = story::NextCodePoint(text, at);
    letters += !(c >= 0x0300 && c <= 0x036F);
  }
  return letters * 10;
}

// At ten pixels a letter, "abcde fghij" is 11 characters with its space, so 110 pixels hold it and
// 109 do not. The space at a break is dropped. The 20-letter word at 80 pixels gives 6 letters to
// the row "a" began, then 8, then 6 with " b" after them. An empty caption gives no rows, not one
// blank row.
TEST(CaptionRows, WrapsByDrawnWidthAtSpacesOrBetweenCharacters) {
  const std::string e = "e\xCC\x81";  // e and a combining acute accent
  const struct {
    const char* name;
    std::string caption;
    int width;
    Rows rows;
  } cases[] = {
      {"fits exactly", "abcde fghij", 110, {"abcde fghij"}},
      {"one pixel short", "abcde fghij", 109, {"abcde", "fghij"}},
      {"latin at spaces", "the quick brown fox jumps", 100, {"the quick", "brown fox", "jumps"}},
      {"no spaces",
       "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B",
       30,
       {"\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF", "\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82",
        "\xE3\x82\x8B"}},
      {"too long a word runs on from its row",
       "a supercalifragilistic b",
       80,
       {"a superc", "alifragi", "listic b"}},
      {"marks stay on their letter", e + e + e + e + e, 20, {e + e, e + e, e}},
      {"empty", "", 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(story::CaptionRows(c.caption, c.width, TenALetter), c.rows);
  }
}

story::Text T(const std::string& text) { return {text, 1}; }

// Needs at least one photo, because the captions are put on photos[0] without a check. Other
// photos have none, and "image3" is a caption that looks like a marker row.
story::Story SmallStory(std::size_t photos) {
  story::Story s;
  s.path = "pet/story.txt";
  s.name = T("Biscuit");
  s.opening = {T("Biscuit, this is your life.")};
  s.photos.resize(photos);
  for (std::size_t i = 0; i < photos; ++i) s.photos[i].path = "pet/" + std::to_string(i) + ".jpg";
  s.photos[0].captions = {
      T("The sea at last!"),
      T("You barked at every wave, and every wave ran away from you, so you decided the sea was "
        "afraid of you."),
      T("image3")};
  s.note = {T("BISCUIT IS ASLEEP NOW.")};
  return s;
}

// The built-in caption font's 54 letters a row, at half the height (32) a letter.
constexpr int kRowOf54 = 54 * 16;
// Unlike TenALetter, this gives combining marks a width too. The 54 characters up to "ran away
// from" measure 864 pixels, exactly kRowOf54, so the long caption breaks there.
int HalfOf32(const std::string& text) {
  int letters = 0;
  for (std::size_t at = 0; at < text.size(); story::NextCodePoint(text, at)) ++letters;
  return letters * 16;
}

TEST(StoryScript, MakesTheRowsOfTheBuiltInScriptsFormWithMarkersKeptApart) {
  const Rows clearing(story::kClearingRows, "");
  const auto then = [](Rows rows, const Rows& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
  };
  // Photo 2 has no captions, yet its marker is still followed by clearing rows, as are the opening
  // and the note.
  Rows expected = then({"image14", "Biscuit, this is your life."}, clearing);
  expected = then(expected, {"image1", "The sea at last!",
                             "You barked at every wave, and every wave ran away from",
                             "you, so you decided the sea was afraid of you.", "image3"});
  expected = then(then(expected, clearing), {"image2"});
  expected = then(then(then(expected, clearing), {"BISCUIT IS ASLEEP NOW."}), clearing);

  const story::StoryScript script = story::ScriptOf(SmallStory(2), kRowOf54, HalfOf32);
  EXPECT_EQ(script.rows, expected);
  // One entry per row: 0 for text and clearing, otherwise the page to show. The indexes are
  // written out for eight clearing rows: opening at 1, clearing 2-9, photo 1 at 10, its captions
  // 11-14, clearing 15-22, photo 2 at 23. A change to kClearingRows would move them, while
  // `expected` would follow by itself.
  std::vector<int> markers(expected.size(), 0);
  markers[0] = 14;
  markers[10] = 1;
  markers[23] = 2;
  EXPECT_EQ(script.markers, markers);  // the caption "image3" (row 14) is text
}

TEST(StoryScript, TheTitleCardsCopyTakesThePageAfterTheLastPhotoWhileThereIsOne) {
  const struct {
    std::size_t photos;
    std::optional<int> copy;
    int firstMarker;
  } cases[] = {{1, 14, 14}, {13, 14, 14}, {14, std::nullopt, 1}};
  // Up to 13 photos leave page 14 free for the card's copy; the 14th photo takes that page, so
  // there is no copy and row 0 carries marker 1 instead.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.photos);
    const story::Story s = SmallStory(c.photos);
    EXPECT_EQ(story::TitleCopyPage(s), c.copy);
    const story::StoryScript script = story::ScriptOf(s, kRowOf54, HalfOf32);
    EXPECT_EQ(script.markers.front(), c.firstMarker);
    std::vector<int> photoMarkers;
    // Starts after row 0, whose marker was checked above. With 14 photos, page 1 therefore appears
    // twice in the script: at row 0 and again at photo 1's own place, which this list must still
    // contain.
    for (std::size_t i = 1; i < script.markers.size(); ++i)
      if (script.markers[i]) photoMarkers.push_back(script.markers[i]);
    std::vector<int> pages(c.photos);
    for (std::size_t i = 0; i < c.photos; ++i) pages[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(photoMarkers, pages);
  }
}

}  // namespace
