#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace forms {
// Text to integer: optional leading blanks, then an optional sign and decimal digits that fit a
// signed 32-bit integer, or "$" and at most eight significant hexadecimal digits taken as a
// signed 32-bit value; nothing may follow. nullopt for any other text, the empty one included.
std::optional<std::int32_t> StrToInt(const std::string& text);
}  // namespace forms
