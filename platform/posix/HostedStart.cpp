/*
 * Parses the host's window from text, then builds the string that tells one running copy's place
 * from another's.
 */
#include "platform/posix/HostedStart.h"

#include <cerrno>
#include <cstdlib>

namespace posixos {

namespace {
// A window number as hosts write it: "0x" and hexadecimal digits, or decimal digits.
std::optional<unsigned long> WindowNumber(const char* text) {
  // strtoul itself would skip a leading space and accept a sign, turning "-1" into the largest
  // value.
  if (!text || !*text || *text == '-' || *text == '+' || *text == ' ') return std::nullopt;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(hex ? text + 2 : text, &end, hex ? 16 : 10);
  // Rejects overflow, trailing text ("12ab"), a bare "0x" and zero.
  if (errno || *end || end == (hex ? text + 2 : text) || value == 0) return std::nullopt;
  return value;
}
}  // namespace

std::optional<unsigned long> HostWindow(const std::vector<std::string>& arguments,
                                        const char* environmentWindow) {
  bool root = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // An unusable number does not end the scan, and a usable one wins even over an earlier
    // "--root", which is only remembered.
    if ((a == "--window-id" || a == "-window-id") && i + 1 < arguments.size())
      if (auto window = WindowNumber(arguments[i + 1].c_str())) return window;
    if (a == "--root" || a == "-root") root = true;
  }
  if (!root) return std::nullopt;
  return WindowNumber(environmentWindow).value_or(0);
}

std::string GuardPlace(const std::string& displayName, std::optional<unsigned long> hostWindow) {
  std::string host, number = displayName;
  // The dot is sought only after the last colon, so dots in a host name survive: "unix:5.1" with
  // window 42 gives ":5/window-42".
  if (const auto colon = displayName.rfind(':'); colon != std::string::npos) {
    host = displayName.substr(0, colon);
    number = displayName.substr(colon + 1);
  }
  if (host == "unix" || host == "localhost") host.clear();
  if (const auto dot = number.find('.'); dot != std::string::npos) number.erase(dot);
  std::string place = host + ":" + number;
  if (hostWindow) place += "/window-" + std::to_string(*hostWindow);
  return place;
}

}  // namespace posixos
