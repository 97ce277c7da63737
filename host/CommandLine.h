#pragma once
// How the screen-saver command line is read: the mode letter, the window-handle argument and
// the switches a host adds after them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Argument `index` (1 = the first after the program path); empty when absent.
std::string ParamStr(int index);

// The first argument upper-cased (ASCII letters only), its first character dropped, the next one
// kept: "/s" → "S", "/c:1234" → "C"; empty for an argument shorter than two characters.
std::string ModeLetterOf(const std::string& firstArgument);
std::string ModeLetter();

// The second argument read as an integer (forms::StrToInt).
std::optional<std::int32_t> WindowHandleArgument();

// Settings given for one run, as a host's settings window passes them after its own arguments:
// "-speed N" (1 slowest to 10 fastest, as the setup panel numbers them) and "-story PATH". Hosts
// may spell them with two dashes. A switch without a usable value is ignored; the last of a
// kind counts.
struct Switches {
  std::optional<std::int32_t> speed;  // as stored: 0 fastest to 9 slowest
  std::optional<std::string> story;
  bool operator==(const Switches&) const = default;
};
Switches SwitchesOf(const std::vector<std::string>& arguments);
Switches CommandLineSwitches();
// The switches with their values, in order: what a command line keeps when a host's own
// arguments give way to the mode they stand for.
std::vector<std::string> SwitchArguments(const std::vector<std::string>& arguments);

}  // namespace host
