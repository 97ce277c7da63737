/*
 * Reads the system clock as local time and turns such a time into text in the C library's current
 * locale. Both text methods share one helper that rebuilds a std::tm for strftime, so the
 * milliseconds play no part in the text.
 */
#include "platform/linux/Clock.h"

#include <ctime>

namespace linuxos {

namespace {
std::string Format(const char* format, const platform::LocalTime& t) {
  std::tm parts{};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  // A negative value leaves it to mktime to work out whether daylight saving time applies.
  parts.tm_isdst = -1;
  std::mktime(&parts);  // fills in the weekday, which some locales' formats show
  char text[128];
  // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
  const std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}
}  // namespace

platform::LocalTime Clock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm parts{};
  localtime_r(&now.tv_sec, &parts);
  return platform::LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                             parts.tm_min, parts.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

std::string Clock::ShortDateText(const platform::LocalTime& t) { return Format("%x", t); }

std::string Clock::LongTimeText(const platform::LocalTime& t) { return Format("%X", t); }

}  // namespace linuxos
