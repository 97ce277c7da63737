/*
 * Moves one index forward through blanks, prefix and digits, and accumulates in 64 bits so that
 * each range check runs before anything can overflow.
 */
#include "forms/StrToInt.h"

#include <cstddef>

namespace forms {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::int32_t> StrToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    int significant = 0;
    for (; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return std::nullopt;
      if (value != 0 || digit != 0) ++significant;
      // Leading zeros are not counted, so "$0000000001" passes, while a ninth significant digit
      // ends the parse.
      if (significant > 8) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    // "$FFFFFFFF" reaches 4294967295 here and comes back as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // The sign is not applied yet, so the limit is one above INT32_MAX: "-2147483648" passes both
    // checks, "2147483648" only this one.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace forms
