#include "platform/linux/Timings.h"

#include <glib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace linuxos {

Timings& Timings::Get() {
  static Timings timings;
  return timings;
}

// Since the kernel started this process (field 22 of /proc/self/stat).
double Timings::MsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind(')');  // the command name may hold blanks
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const double startSeconds = std::strtod(field.c_str(), nullptr) / sysconf(_SC_CLK_TCK);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (now.tv_sec + now.tv_nsec / 1e9 - startSeconds) * 1000.0;
}

double Timings::CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void Timings::Write(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void Timings::WipeStepped() {
  // Restarted at every step: the last wipe of a picture change is reported once the program
  // has been idle that long.
  flush_.Restart(static_cast<unsigned>(platform::timings::WipeClock::kGap.count()));
}

}  // namespace linuxos
