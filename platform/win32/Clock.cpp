// Local time and its text in the user's short date and long time formats.
#include "platform/win32/Win32Api.h"

#include "platform/win32/SystemServices.h"

namespace win32 {

namespace {
// The day of the week is not copied and stays zero, so the result carries only the date and time
// fields.
SYSTEMTIME SystemTimeOf(const platform::LocalTime& t) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  st.wMilliseconds = static_cast<WORD>(t.millisecond);
  return st;
}

// The formatting functions count the terminator in what they return.
std::string TextOf(const char* buffer, int length) {
  // A reported length of 9 for "14:05:09" yields its 8 characters; 0, which the calls return on
  // failure, yields an empty string.
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length - 1)) : std::string();
}
}  // namespace

platform::LocalTime Clock::Now() {
  SYSTEMTIME st{};
  ::GetLocalTime(&st);
  // Initialised by position, so the order here must match the fields of LocalTime; wDayOfWeek is
  // skipped.
  return platform::LocalTime{st.wYear,   st.wMonth,  st.wDay,         st.wHour,
                             st.wMinute, st.wSecond, st.wMilliseconds};
}

std::string Clock::ShortDateText(const platform::LocalTime& t) {
  const SYSTEMTIME st = SystemTimeOf(t);
  char buffer[128];
  // The null picture string lets DATE_SHORTDATE select the user's format. Text too long for the
  // buffer makes the call return 0, hence an empty result.
  return TextOf(buffer, ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer,
                                         sizeof buffer));
}

std::string Clock::LongTimeText(const platform::LocalTime& t) {
  const SYSTEMTIME st = SystemTimeOf(t);
  char buffer[128];
  // With no flags and no picture string, the user's own time format applies.
  return TextOf(buffer,
                ::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, sizeof buffer));
}

}  // namespace win32
