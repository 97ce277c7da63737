/*
 * Fetches the platform's argument list on each call and takes the mode from argument 1 and the
 * window handle from argument 2.
 */
#include "host/CommandLine.h"

#include <cstddef>

#include "forms/StrToInt.h"
#include "platform/Platform.h"

namespace host {

namespace {
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string ParamStr(int index) {
  const auto args = platform::Services().Arguments();
  // Index 0 must be refused, since index - 1 would then point before the list.
  return index >= 1 && static_cast<std::size_t>(index) <= args.size() ? args[index - 1] : "";
}

std::string ModeLetterOf(const std::string& firstArgument) {
  if (firstArgument.size() < 2) return "";
  return std::string(1, UpperAscii(firstArgument[1]));
}

std::string ModeLetter() { return ModeLetterOf(ParamStr(1)); }

std::optional<std::int32_t> WindowHandleArgument() { return forms::StrToInt(ParamStr(2)); }

}  // namespace host
