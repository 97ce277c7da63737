#pragma once
// How the screen-saver command line is read: the mode letter and the window-handle argument.

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Argument `index` (1 = the first after the program path); empty when absent.
std::string ParamStr(int index);

// The first argument upper-cased (ASCII letters only), its first character dropped, the next one
// kept: "/s" → "S", "/c:1234" → "C"; empty for an argument shorter than two characters.
std::string ModeLetterOf(const std::string& firstArgument);
std::string ModeLetter();

// The second argument read as an integer (forms::StrToInt).
std::optional<std::int32_t> WindowHandleArgument();

}  // namespace host
