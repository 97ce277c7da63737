/*
 * Turns the platform's argument list into a mode letter, a window handle and per-run switches.
 * SwitchesOf and SwitchArguments share one walk, EachSwitch, so they agree on which arguments are
 * switches and which are values. Nothing is cached here.
 */
#include "host/CommandLine.h"

#include <cstddef>

#include "forms/StrToInt.h"
#include "platform/Platform.h"

namespace host {

namespace {
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

enum class Switch { None, Speed, Story };

Switch SwitchNamed(std::string name) {
  // Drops one of two dashes, so "--speed" matches as "-speed"; the match is case-sensitive.
  if (name.rfind("--", 0) == 0) name.erase(0, 1);
  if (name == "-speed") return Switch::Speed;
  if (name == "-story") return Switch::Story;
  return Switch::None;
}

// Runs `found` for each switch followed by a value, in order.
template <class Found>
void EachSwitch(const std::vector<std::string>& arguments, Found found) {
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    const Switch kind = SwitchNamed(arguments[i]);
    if (kind == Switch::None) continue;
    found(kind, i);
    // Steps over the value, so in "-story -speed 3" the path is "-speed" and no speed is set.
    ++i;
  }
}

}  // namespace

std::string ParamStr(int index) {
  const auto args = platform::Services().Arguments();
  return index >= 1 && static_cast<std::size_t>(index) <= args.size() ? args[index - 1] : "";
}

std::string ModeLetterOf(const std::string& firstArgument) {
  if (firstArgument.size() < 2) return "";
  return std::string(1, UpperAscii(firstArgument[1]));
}

std::string ModeLetter() { return ModeLetterOf(ParamStr(1)); }

// An absent argument arrives as empty text, which gives nullopt.
std::optional<std::int32_t> WindowHandleArgument() { return forms::StrToInt(ParamStr(2)); }

Switches SwitchesOf(const std::vector<std::string>& arguments) {
  Switches switches;
  EachSwitch(arguments, [&](Switch kind, std::size_t at) {
    const std::string& value = arguments[at + 1];
    if (kind == Switch::Story) {
      if (!value.empty()) switches.story = value;
    } else if (const auto n = forms::StrToInt(value); n && *n >= 1 && *n <= 10) {
      // Reverses the scale: 1 becomes 9, 10 becomes 0. An unusable value leaves an earlier one
      // standing.
      switches.speed = 10 - *n;
    }
  });
  return switches;
}

Switches CommandLineSwitches() { return SwitchesOf(platform::Services().Arguments()); }

std::vector<std::string> SwitchArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> kept;
  EachSwitch(arguments, [&](Switch, std::size_t at) {
    // Values aren't checked here: "-speed 99" is kept, though SwitchesOf ignores it.
    kept.insert(kept.end(), {arguments[at], arguments[at + 1]});
  });
  return kept;
}

}  // namespace host
