#pragma once
// The message speed: 0 fastest to 9 slowest, stored per user as text, shown as radio items
// "1" (slowest) to "10" (fastest), and turned into the tick interval.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "settings/Precedence.h"

namespace settings {

inline constexpr const char* kSpeedKey = "Software\\Orvane\\Tobble screen saver";
inline constexpr const char* kSpeedSection = "ScreenSaver";
inline constexpr const char* kSpeedValue = "Speed";
inline constexpr std::int32_t kDefaultSpeed = 4;

// The key the saver's own values lie under (the speed, the story).
std::string SubKey();

// The stored text as a speed: "0x"/"0X" read as "$", decimal or "$" hexadecimal, else 4.
std::int32_t SpeedFromText(std::string text);
// The speed a layer's value gives, read by the same rules as the user's own value. A value the
// administrator or the system's defaults set must be one the setup panel offers (0 to 9); any
// other, text that is no number, or a value of another kind, leaves the speed to the next layer.
std::optional<std::int32_t> SpeedAt(Source source, const platform::RegReading& reading);
// Speed × 200 + 1200, computed without overflow.
std::int64_t SpeedInterval(std::int32_t speed);
// What the timer is given: the speed's interval where a timer accepts it, else the default
// speed's interval, so that the saver keeps running at a sensible pace.
unsigned TimerIntervalFor(std::int32_t speed);
// 9 − speed, limited as the radio group limits it (−1 = no item, 9 = "10").
int RadioIndexFor(std::int32_t speed);

}  // namespace settings
