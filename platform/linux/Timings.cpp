#include "platform/linux/Timings.h"

#include <glib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace linuxos {

namespace {
// A pause longer than this between two steps ends a wipe.
constexpr auto kWipeGap = std::chrono::milliseconds(100);

// Milliseconds since the kernel started this process (field 22 of /proc/self/stat).
double MsSinceProcessStart() {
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

// CPU time of the whole process (all its threads) so far.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

bool Adjacent(const forms::TRect& a, const forms::TRect& b) {
  return (a.Top == b.Top && std::abs(a.Left - b.Left) == 1) ||
         (a.Left == b.Left && std::abs(a.Top - b.Top) == 1);
}
}  // namespace

Timings& Timings::Get() {
  static Timings timings;
  return timings;
}

Timings::Timings() {
  const char* flag = std::getenv("TOBBLE_TIMINGS");
  enabled_ = flag && std::strcmp(flag, "1") == 0;
}

void Timings::FramePainted() {
  if (!enabled_ || framePainted_) return;
  framePainted_ = true;
  std::fprintf(stderr, "tobble-timing first-frame-ms=%.0f cpu-ms=%.1f\n", MsSinceProcessStart(),
               CpuMs());
}

void Timings::PictureStep(const forms::TControl& image, const forms::TRect& area) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  const bool continues = wipeImage_ == &image && now - lastStep_ < kWipeGap && Adjacent(area, lastArea_);
  if (!continues) {
    FinishWipe();
    wipeImage_ = &image;
    wipeStart_ = now;
    wipeCpuMs_ = CpuMs();
  }
  ++steps_;
  lastArea_ = area;
  lastStep_ = now;
  lastCpuMs_ = CpuMs();
  // The last wipe of a picture change is reported once the program is idle again.
  flush_.Restart(static_cast<unsigned>(kWipeGap.count()));
}

void Timings::PictureChange(std::optional<double> readyMsBefore) {
  if (!enabled_) return;
  if (readyMsBefore)
    std::fprintf(stderr, "tobble-timing picture-change ready=1 margin-ms=%.1f\n", *readyMsBefore);
  else
    std::fprintf(stderr, "tobble-timing picture-change ready=0\n");
}

void Timings::FinishWipe() {
  if (steps_ > 1) {
    // The first step's repaint starts the clock, so the wipe took one pause more than measured.
    const double ms =
        std::chrono::duration<double, std::milli>(lastStep_ - wipeStart_).count() + StepFloorMs();
    std::fprintf(stderr, "tobble-timing wipe steps=%d ms=%.0f floor-ms=%d ratio=%.3f cpu-ms=%.1f\n",
                 steps_, ms, steps_ * StepFloorMs(), ms / (steps_ * StepFloorMs()),
                 lastCpuMs_ - wipeCpuMs_);
  }
  steps_ = 0;
  wipeImage_ = nullptr;
}

}  // namespace linuxos
