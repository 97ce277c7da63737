#pragma once
// Checking and walking UTF-8 text, without the help of any platform's conversion calls.

#include <cstddef>
#include <optional>
#include <string_view>

namespace story {

// Where the first byte stands that does not start a well-formed UTF-8 sequence (overlong forms,
// UTF-16 surrogates, values above U+10FFFF and sequences cut short included); nullopt when the
// whole text is UTF-8.
std::optional<std::size_t> FirstNonUtf8(std::string_view text);

// The code point that starts at `at` in well-formed UTF-8 text; moves `at` past it.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

}  // namespace story
