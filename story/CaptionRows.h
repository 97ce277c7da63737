#pragma once
// A caption as the rows of the caption stack that show it: wrapped by the width the text is
// drawn at, so that a row is never cut off whatever the language.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace story {

// How wide a piece of UTF-8 text is drawn, in pixels.
using DrawnWidth = std::function<int(const std::string& utf8)>;

// `caption` (UTF-8, single-spaced) in rows no wider than `width`: broken at spaces, and between
// characters where a word is wider than a whole row on its own (a script written without spaces,
// or a very long word). A letter and the marks that sit on it are never parted.
std::vector<std::string> CaptionRows(std::string_view caption, int width, const DrawnWidth& drawn);

}  // namespace story
