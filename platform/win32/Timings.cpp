#include "platform/win32/Timings.h"

#include <utility>

namespace win32 {

namespace {
double Milliseconds(const FILETIME& time) {  // FILETIME counts 100 ns
  return static_cast<double>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart) /
         10000.0;
}

struct ProcessTimes {
  double startedMs = 0, cpuMs = 0;
};
ProcessTimes OwnTimes() {
  FILETIME created{}, exited{}, kernel{}, user{};
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  return ProcessTimes{Milliseconds(created), Milliseconds(kernel) + Milliseconds(user)};
}
}  // namespace

Timings& Timings::Get() {
  static Timings timings;
  return timings;
}

double Timings::MsSinceProcessStart() {
  // The start is stamped on the system clock, so the time is as fine as that clock's tick.
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return Milliseconds(now) - OwnTimes().startedMs;
}

double Timings::CpuMs() { return OwnTimes().cpuMs; }

void Timings::Write(const std::string& line) {
  const HANDLE out = ::GetStdHandle(STD_ERROR_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  const std::string entry = line + "\r\n";
  // One write a line, so that nothing else on the handle comes between its parts.
  DWORD written = 0;
  ::WriteFile(out, entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
}

void Timings::WipeStepped() {
  // One timer a wipe, looked at every gap, rather than one restarted at every step of 5 ms.
  if (!idleCheck_)
    idleCheck_ = ::SetTimer(
        nullptr, 0, static_cast<UINT>(platform::timings::WipeClock::kGap.count()), &OnIdleCheck);
}

void CALLBACK Timings::OnIdleCheck(HWND, UINT, UINT_PTR, DWORD) {
  Timings& self = Get();
  if (!self.WipeQuiet()) return;
  ::KillTimer(nullptr, std::exchange(self.idleCheck_, 0));
  self.FinishWipe();
}

}  // namespace win32
