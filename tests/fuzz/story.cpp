// The story reader. Input: the bytes of a story file.
//
// What must hold, for any file: the reader gives a story or refuses it with its own problem, whose
// message names the file, or a line of it that exists and has something on it. A story it gives
// has 1 to 14 photos, a name before the first photo, lines in the order of the file, and texts
// that are UTF-8 without control characters or stray blanks, each found on the line it names.
// The line ends (CR LF, CR or LF) and a byte order mark in front change nothing.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "FuzzCheck.h"
#include "story/Story.h"
#include "story/Utf8.h"

namespace {
using Outcome = std::variant<story::Story, std::string>;  // the story, or the message
constexpr std::string_view kPath = "pet/story.txt";

Outcome Read(std::string_view bytes) {
  try {
    return story::ParseStory(bytes, std::string(kPath));
  } catch (const story::StoryProblem& problem) {
    return std::string(problem.what());
  }
}

// The file's lines, split where an editor breaks them.
std::vector<std::string_view> LinesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at <= bytes.size();) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
    at = end + (bytes.substr(end).starts_with("\r\n") ? 2 : 1);
  }
  return lines;
}

std::string Joined(const std::vector<std::string_view>& lines, std::string_view end) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text.append(i ? end : "").append(lines[i]);
  return text;
}

// A text is UTF-8 without control characters (tabs too, unless `asWritten`, as a photo's path
// is), and stands on line `text.line` of the file: as written, or with its runs of blanks made
// one space.
void CheckText(const std::vector<std::string_view>& lines, const story::Text& text, bool asWritten) {
  FUZZ_CHECK(!text.text.empty() && !story::FirstNonUtf8(text.text));
  FUZZ_CHECK(text.text.find_first_of(" \t") != 0 && text.text.find_last_of(" \t") != text.text.size() - 1);
  for (std::size_t at = 0; at < text.text.size();) {
    const char32_t c = story::NextCodePoint(text.text, at);
    FUZZ_CHECK((c >= 0x20 || (asWritten && c == '\t')) && (c < 0x7F || c > 0x9F));
  }
  FUZZ_CHECK(text.line >= 1 && static_cast<std::size_t>(text.line) <= lines.size());
  std::string line;
  for (char c : lines[text.line - 1]) {
    const char shown = c == '\t' && !asWritten ? ' ' : c;
    if (asWritten || shown != ' ' || line.empty() || line.back() != ' ') line += shown;
  }
  FUZZ_CHECK(asWritten || text.text.find("  ") == std::string::npos);
  FUZZ_CHECK(line.find(text.text) != std::string::npos);
}

void CheckStory(const story::Story& story, const std::vector<std::string_view>& lines) {
  FUZZ_CHECK(!story.photos.empty() && story.photos.size() <= story::kMaxPhotos);
  FUZZ_CHECK(story.name.line < story.photos.front().line);
  std::vector<story::Text> texts{story.name}, paths;
  if (story.tagline) texts.push_back(*story.tagline);
  if (story.portrait) paths.push_back({story.portrait->written, story.portrait->line});
  std::size_t captions = 0;
  int previous = 0;  // captions and photos come in the order of their lines
  const auto add = [&](const std::vector<story::Text>& more) {
    for (const story::Text& caption : more) {
      FUZZ_CHECK(caption.line > previous);
      previous = caption.line;
    }
    texts.insert(texts.end(), more.begin(), more.end());
    captions += more.size();
  };
  add(story.opening);
  for (const story::Photo& photo : story.photos) {
    FUZZ_CHECK(photo.line > previous);
    previous = photo.line;
    paths.push_back({photo.written, photo.line});
    add(photo.captions);
  }
  add(story.note);
  FUZZ_CHECK(captions <= story::kMaxCaptions);
  for (const story::Text& text : texts) CheckText(lines, text, false);
  for (const story::Text& path : paths) CheckText(lines, path, true);
}

void CheckProblem(const std::string& message, const std::vector<std::string_view>& lines) {
  const std::string prefix = std::string(kPath) + ":";
  FUZZ_CHECK(message.starts_with(prefix));
  std::size_t at = prefix.size();
  if (message[at] == ' ') {
    FUZZ_CHECK(message.size() > at + 1 && message[at + 1] != ' ');
    return;
  }
  std::size_t line = 0;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9')
    line = line * 10 + static_cast<std::size_t>(message[at++] - '0');
  FUZZ_CHECK(line >= 1 && line <= lines.size() && message.substr(at, 2) == ": ");
  // The line named has something on it, unless the file is not UTF-8 there.
  if (message.find("not UTF-8") == std::string::npos) {
    const std::string_view named = lines[line - 1];
    FUZZ_CHECK(named.find_first_not_of(" \t") != std::string_view::npos);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  const Outcome outcome = Read(bytes);
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<std::string_view> lines = LinesOf(text);
  if (const auto* story = std::get_if<story::Story>(&outcome)) {
    CheckStory(*story, lines);
  } else {
    CheckProblem(std::get<std::string>(outcome), lines);
  }
  // The same file with other line ends, behind a byte order mark, reads the same, as long as the
  // change takes it no further past the size limit.
  for (const std::string_view end : {"\n", "\r\n", "\r"}) {
    const std::string other = "\xEF\xBB\xBF" + Joined(lines, end);
    if (other.size() <= story::kMaxFileBytes && bytes.size() <= story::kMaxFileBytes)
      FUZZ_CHECK(Read(other) == outcome);
  }
  return 0;
}
