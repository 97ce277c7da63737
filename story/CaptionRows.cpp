#include "story/CaptionRows.h"

#include "story/Utf8.h"

namespace story {
namespace {

// Code points drawn together with the one before them: combining marks, variation selectors,
// and whatever a zero-width joiner ties on.
bool JoinsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x3099 && c <= 0x309A) || (c >= 0xE0100 && c <= 0xE01EF);
}

// The pieces of `word` a row may end between.
std::vector<std::string_view> Clusters(std::string_view word) {
  std::vector<std::string_view> clusters;
  std::size_t start = 0;
  bool joinNext = false;
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t here = at;
    const char32_t c = NextCodePoint(word, at);
    if (here != 0 && !JoinsPrevious(c) && !joinNext) {
      clusters.push_back(word.substr(start, here - start));
      start = here;
    }
    joinNext = c == 0x200D;
  }
  if (start < word.size()) clusters.push_back(word.substr(start));
  return clusters;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace

std::vector<std::string> CaptionRows(std::string_view caption, int width, const DrawnWidth& drawn) {
  std::vector<std::string> rows;
  std::string row;
  const auto endRow = [&] {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (!row.empty()) rows.push_back(row);
    row.clear();
  };
  for (const std::string_view word : Words(caption)) {
    std::string longer = row.empty() ? std::string(word) : row + " " + std::string(word);
    if (drawn(longer) <= width) {
      row = std::move(longer);
      continue;
    }
    if (drawn(std::string(word)) <= width) {
      endRow();
      row = word;
      continue;
    }
    // Too wide for any row: it runs on from where the row stands, broken where it reaches the
    // edge, as text without spaces flows.
    if (!row.empty()) row += ' ';
    for (const std::string_view cluster : Clusters(word)) {
      std::string next = row + std::string(cluster);
      if (!row.empty() && drawn(next) > width) {
        endRow();
        next = cluster;
      }
      row = std::move(next);
    }
  }
  endRow();
  return rows;
}

}  // namespace story
