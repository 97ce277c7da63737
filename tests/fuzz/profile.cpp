// The profile-file reader and writer (the text under ReadProfileString and WriteProfileString).
// Input: a line each for the section, key and value written, then for another section and key
// read before and after; the rest is the file as found.
//
// What must round-trip, for any file: once a write has set a key, reading that key gives what
// reading the value as stored gives (blanks and matching quotes dropped, 1023 characters at
// most), every other key reads as before, and writing the same again changes no byte. Excluded
// are what the writer refuses (a line break or NUL in a name or the value) and keys the format
// cannot hold: a key with "=" (the first "=" ends the key), a key starting with ";" (a comment)
// or "[" (a section header).

#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "platform/posix/AsciiText.h"
#include "platform/posix/ProfileText.h"

namespace {
using namespace posixfs;

std::optional<std::string> Read(std::string_view text, std::string_view section, std::string_view key) {
  const ProfileLocation where = LocateProfileKey(text, section, key);
  FUZZ_CHECK(where.appendAt <= text.size() && where.keyLineBegin <= where.keyLineEnd &&
             where.keyLineEnd <= text.size());
  if (!where.keyFound) return std::nullopt;
  return ProfileValue(where.value);
}

bool KeyFitsTheFormat(std::string_view key) {
  key = TrimBlanks(key);
  if (key.find('=') != std::string_view::npos) return false;
  return key.empty() || (key.front() != ';' && key.front() != '[');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  const std::string_view section = fuzz::TakeLine(input);
  const std::string_view key = fuzz::TakeLine(input);
  const std::string_view value = fuzz::TakeLine(input);
  const std::string_view otherSection = fuzz::TakeLine(input);
  const std::string_view otherKey = fuzz::TakeLine(input);
  const std::string_view file = input;

  const std::optional<std::string> otherBefore = Read(file, otherSection, otherKey);
  if (!FitsOnOneLine(section) || !FitsOnOneLine(key) || !FitsOnOneLine(value) || !KeyFitsTheFormat(key))
    return 0;

  const std::string written = WithProfileKey(file, section, key, value);
  FUZZ_CHECK(Read(written, section, key) == ProfileValue(value));
  const bool sameKey = EqualsNoCase(TrimBlanks(otherSection), TrimBlanks(section)) &&
                       EqualsNoCase(TrimBlanks(otherKey), TrimBlanks(key));
  if (!sameKey) FUZZ_CHECK(Read(written, otherSection, otherKey) == otherBefore);
  FUZZ_CHECK(WithProfileKey(written, section, key, value) == written);
  return 0;
}
