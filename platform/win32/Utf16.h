#pragma once
// The program holds text in UTF-8; the system's wide calls take UTF-16. A sequence that is not
// valid in its encoding becomes U+FFFD rather than failing the call that carries it.

#include <string>
#include <string_view>

namespace win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace win32
