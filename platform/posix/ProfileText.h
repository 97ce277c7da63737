#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace posixfs {

// The longest value a profile read returns: what fits in a 1024-character buffer with its
// terminator, as programs sharing these files expect.
inline constexpr std::size_t kMaxProfileValue = 1023;

// Where a key lives in the text of a profile file. Only the first section of a name counts,
// and in it only the first key of a name.
struct ProfileLocation {
  bool sectionFound = false;
  bool keyFound = false;
  std::size_t keyLineBegin = 0;  // the key's line, its line break included
  std::size_t keyLineEnd = 0;
  std::string_view value;        // as stored, blanks around it trimmed
  std::size_t appendAt = 0;      // where a new key of the section goes
};

ProfileLocation LocateProfileKey(std::string_view text, std::string_view section, std::string_view key);

// The value a read hands out for a stored value: cut at a NUL, without matching quotes,
// at most kMaxProfileValue characters.
std::string ProfileValue(std::string_view stored);

// The fallback a read hands out: trailing blanks dropped, at most kMaxProfileValue characters.
std::string ProfileFallback(std::string_view fallback);

// `text` with `key` set to `value` in `section`: the key's line replaced, or the key added at
// the end of its section, or the section added at the end. Every other byte is kept.
std::string WithProfileKey(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value);

}  // namespace posixfs
