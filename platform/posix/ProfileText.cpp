#include "platform/posix/ProfileText.h"

#include "platform/posix/AsciiText.h"

namespace posixfs {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

struct Line {
  std::size_t begin;
  std::size_t end;   // end of the content
  std::size_t next;  // after the line break: CR LF, LF or a lone CR
};

Line LineAt(std::string_view text, std::size_t begin) {
  std::size_t end = begin;
  while (end < text.size() && !IsLineBreak(text[end])) ++end;
  std::size_t next = end;
  if (next < text.size()) {
    ++next;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  }
  return {begin, end, next};
}

// "[name]" with blanks allowed inside and around; the last "]" closes it, so names that hold
// a "]" read back as written.
bool ParseHeader(std::string_view content, std::string_view& name) {
  if (content.empty() || content.front() != '[') return false;
  const std::size_t close = content.rfind(']');
  if (close == std::string_view::npos || close == 0) return false;
  name = TrimBlanks(content.substr(1, close - 1));
  return true;
}

bool EndsWithLineBreak(std::string_view text) { return !text.empty() && IsLineBreak(text.back()); }

// For a text that ends with a line break: whether the line that break ends is blank.
bool LastLineIsBlank(std::string_view text) {
  std::size_t end = text.size() - 1;
  if (text[end] == '\n' && end > 0 && text[end - 1] == '\r') --end;
  std::size_t begin = end;
  while (begin > 0 && !IsLineBreak(text[begin - 1])) --begin;
  return TrimBlanks(text.substr(begin, end - begin)).empty();
}

}  // namespace

ProfileLocation LocateProfileKey(std::string_view text, std::string_view section, std::string_view key) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  ProfileLocation where;
  const std::size_t start = text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  for (Line line = LineAt(text, start); line.begin < text.size(); line = LineAt(text, line.next)) {
    const std::string_view content = TrimBlanks(text.substr(line.begin, line.end - line.begin));
    if (content.empty()) continue;
    std::string_view name;
    if (ParseHeader(content, name)) {
      if (where.sectionFound) break;  // the first section of that name has ended
      if (EqualsNoCase(name, section)) {
        where.sectionFound = true;
        where.appendAt = line.next;
      }
      continue;
    }
    // Lines before any section, other sections' lines and comments hold no keys of ours.
    if (!where.sectionFound || content.front() == ';') continue;
    where.appendAt = line.next;
    // A line without "=" is a key without a value.
    const std::size_t equals = content.find('=');
    if (!EqualsNoCase(TrimBlanks(content.substr(0, equals)), key)) continue;
    where.keyFound = true;
    where.keyLineBegin = line.begin;
    where.keyLineEnd = line.next;
    if (equals != std::string_view::npos) where.value = TrimBlanks(content.substr(equals + 1));
    break;
  }
  return where;
}

std::string ProfileValue(std::string_view stored) {
  // Readers get the value in a C buffer: nothing after a NUL reaches them.
  stored = TrimBlanks(stored.substr(0, stored.find('\0')));
  if (stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') &&
      stored.back() == stored.front()) {
    stored = stored.substr(1, stored.size() - 2);
  }
  return std::string(stored.substr(0, kMaxProfileValue));
}

std::string ProfileFallback(std::string_view fallback) {
  fallback = fallback.substr(0, kMaxProfileValue);
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
  return std::string(fallback);
}

std::string WithProfileKey(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  std::string keyLine;
  keyLine.append(key).append("=").append(value).append(kCrLf);

  const ProfileLocation where = LocateProfileKey(text, section, key);
  std::string out;
  out.reserve(text.size() + keyLine.size() + section.size() + 8);
  if (where.keyFound) {
    out.append(text.substr(0, where.keyLineBegin)).append(keyLine).append(text.substr(where.keyLineEnd));
  } else if (where.sectionFound) {
    out.append(text.substr(0, where.appendAt));
    // The section's last line may be the file's last, without a line break.
    if (!EndsWithLineBreak(out)) out.append(kCrLf);
    out.append(keyLine).append(text.substr(where.appendAt));
  } else {
    out.append(text);
    if (!out.empty() && !EndsWithLineBreak(out)) out.append(kCrLf);
    if (!out.empty() && !LastLineIsBlank(out)) out.append(kCrLf);
    out.append("[").append(section).append("]").append(kCrLf).append(keyLine);
  }
  return out;
}

}  // namespace posixfs
