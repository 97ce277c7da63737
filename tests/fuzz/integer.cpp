// The integer rule (StrToInt) that reads the window-handle argument (any text on Linux, where the
// arguments come as they were given) and stored numbers.

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "forms/StrToInt.h"

namespace {
bool AllOf(std::string_view s, int (*kind)(int)) {
  for (const char c : s)
    if (!kind(static_cast<unsigned char>(c))) return false;
  return true;
}

// The C library's reading of the same text, where the rule and strtoll/strtoul agree on what
// the text means: decimal with an optional sign, or "$" and hexadecimal digits.
std::optional<std::int32_t> LibraryReading(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (!t.empty() && t.front() == '$') {
    std::string_view digits = t.substr(1);
    if (digits.empty() || !AllOf(digits, isxdigit)) return std::nullopt;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 8) return std::nullopt;
    const auto value = std::strtoul(std::string(digits).c_str(), nullptr, 16);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  const std::string_view digits = !t.empty() && (t.front() == '+' || t.front() == '-') ? t.substr(1) : t;
  if (digits.empty() || !AllOf(digits, isdigit)) return std::nullopt;
  errno = 0;
  const long long value = std::strtoll(std::string(t).c_str(), nullptr, 10);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::AsText(data, size));
  const std::optional<std::int32_t> value = forms::StrToInt(text);
  FUZZ_CHECK(value == LibraryReading(text));
  if (!value) return 0;
  // A value reads back from both forms it can be written in.
  FUZZ_CHECK(forms::StrToInt(std::to_string(*value)) == value);
  char hex[16];
  std::snprintf(hex, sizeof hex, "$%" PRIX32, static_cast<std::uint32_t>(*value));
  FUZZ_CHECK(forms::StrToInt(hex) == value);
  return 0;
}
