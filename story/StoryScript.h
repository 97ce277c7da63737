#pragma once
// The slideshow script a story becomes: its rows, and which of them change the picture.
//
// The slideshow skips the first picture change after it starts, so the title card stays up while
// the rows after the script's first marker play: the opening captions go there, and the first
// photo arrives with the second marker. On later rounds that first marker does show its page, so
// it names a copy of the title card, and every round starts alike. With fourteen photos there is
// no page left for that copy, and the first marker names the first photo instead.
//
// Markers are kept beside the rows, not written into them, so a caption that reads like one
// ("image3") is shown as the text it is.

#include <optional>
#include <string>
#include <vector>

#include "story/CaptionRows.h"
#include "story/Story.h"

namespace story {

// Empty rows that push the last caption of a part out of the eight caption rows.
inline constexpr int kClearingRows = 8;

struct StoryScript {
  std::vector<std::string> rows;
  // For each row, the page it shows (1 to 14), or 0 for a row of text.
  std::vector<int> markers;
};

// The page that holds the copy of the title card; nullopt when every page is a photo. Photo k
// (from 1) is page k.
std::optional<int> TitleCopyPage(const Story& story);

// The script of `story`, its captions wrapped to `width` as `drawn` measures them.
StoryScript ScriptOf(const Story& story, int width, const DrawnWidth& drawn);

}  // namespace story
