// Watches a screen from outside while a program runs on it, as a viewer would see it: starts
// the program, and reports when its first non-black pixel reached the screen and every wipe
// seen (a run of screen updates that are thin bands moving across the screen), with how many
// updates reached the screen and how long it took. It learns of each update from the X
// server's damage reports on the root window, timed by the server's own clock (the monotonic
// clock in milliseconds), so a watcher that is slow to read them does not shift the figures.
// At the end it adds up the CPU time and the peak resident memory of every process that
// carries this run's TOBBLE_BENCH_RUN in its environment (the program, and for a program
// under Wine the Wine processes it started), then ends them.
//
//   TOBBLE_BENCH_RUN=tag tobble-screen-watch SECONDS COMMAND [ARGUMENT...]
//
// Prints one line per finding: "first-frame-ms=...", "wipe orientation=... updates=...
// first-ms=... last-ms=...", "cpu-s=... peak-rss-kib=... processes=...".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A pixel brighter than this in any channel is not black.
constexpr unsigned kDark = 24;
// A band is at most this thick and at least this long; a pause this long ends a wipe.
constexpr int kBandThickness = 24;
constexpr int kBandLength = 200;
constexpr double kWipeGapMs = 100;
// A wipe has at least this many updates.
constexpr int kLeastUpdates = 10;

// Reads screen areas through memory shared with the server: a whole screen read through the
// connection would keep the server busy, and late with the program it watches, for many
// milliseconds.
class ScreenReader {
 public:
  ScreenReader(Display* x, Window root) : x_(x), root_(root) {
    const int screen = DefaultScreen(x);
    image_ = XShmCreateImage(x, DefaultVisual(x, screen), DefaultDepth(x, screen), ZPixmap,
                             nullptr, &segment_, DisplayWidth(x, screen),
                             DisplayHeight(x, screen));
    segment_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    XShmAttach(x, &segment_);
    XSync(x, False);
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  ~ScreenReader() {
    XShmDetach(x_, &segment_);
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
  }
  // Whether any pixel of `area` is brighter than black.
  bool AnyLit(const XRectangle& area) {
    const int width = image_->width, height = image_->height;
    image_->width = area.width, image_->height = area.height;
    image_->bytes_per_line = area.width * (image_->bits_per_pixel / 8);
    const bool read = XShmGetImage(x_, root_, image_, area.x, area.y, AllPlanes);
    bool lit = false;
    for (int y = 0; read && y < area.height && !lit; ++y)
      for (int x0 = 0; x0 < area.width; ++x0) {
        const unsigned long p = XGetPixel(image_, x0, y);
        if ((p >> 16 & 0xFF) > kDark || (p >> 8 & 0xFF) > kDark || (p & 0xFF) > kDark) {
          lit = true;
          break;
        }
      }
    image_->width = width, image_->height = height;
    return lit;
  }

 private:
  Display* x_;
  Window root_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
};

struct Wipe {
  char orientation = 0;  // 'r' rows (a horizontal band), 'c' columns
  int position = 0;      // of the last band across its movement
  XRectangle last{};     // the last band
  int updates = 0;
  double firstMs = 0, lastMs = 0;
};

// The server's clock: milliseconds of CLOCK_MONOTONIC, cut to 32 bits.
std::uint32_t ServerNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CPU seconds (the process's own and its waited-for children's) and peak resident memory of
// every process tagged with `tag`; they are killed afterwards.
void Account(const std::string& tag, std::vector<pid_t>& tagged) {
  const std::string wanted = "TOBBLE_BENCH_RUN=" + tag;
  double cpu = 0;
  long peak = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stoi(name) == getpid()) continue;  // the watcher carries the tag too
    const std::string environment = ReadFile(entry.path() / "environ");
    bool found = false;
    for (std::size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
      if (environment.compare(at, wanted.size() + 1, wanted + '\0') == 0) found = true;
      if (environment.find('\0', at) == std::string::npos) break;
    }
    if (!found) continue;
    tagged.push_back(std::stoi(name));
    const std::string stat = ReadFile(entry.path() / "stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 17 && fields >> field; ++i)
      if (i >= 14) cpu += std::stod(field) / sysconf(_SC_CLK_TCK);
    std::istringstream status(ReadFile(entry.path() / "status"));
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::atol(line.c_str() + 6));
  }
  std::printf("cpu-s=%.3f peak-rss-kib=%ld processes=%zu\n", cpu, peak, tagged.size());
  std::fflush(stdout);
}

void Report(const Wipe& wipe) {
  if (wipe.updates < kLeastUpdates) return;
  std::printf("wipe orientation=%s updates=%d first-ms=%.0f last-ms=%.0f\n",
              wipe.orientation == 'r' ? "rows" : "columns", wipe.updates, wipe.firstMs,
              wipe.lastMs);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SECONDS COMMAND [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  Display* x = XOpenDisplay(nullptr);
  if (!x) {
    std::fprintf(stderr, "tobble-screen-watch: no X display\n");
    return 1;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(x, &damageEvent, &damageError)) {
    std::fprintf(stderr, "tobble-screen-watch: the X server has no DAMAGE extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(x);
  auto screen = std::make_unique<ScreenReader>(x, root);
  XDamageCreate(x, root, XDamageReportRawRectangles);
  XSync(x, False);

  const char* tag = std::getenv("TOBBLE_BENCH_RUN");
  const Clock::time_point start = Clock::now();
  const std::uint32_t serverStart = ServerNow();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  setpgid(child, child);
  auto msSinceStart = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };

  bool firstFrameSeen = false;
  Wipe wipe;
  pollfd poller{ConnectionNumber(x), POLLIN, 0};
  while (msSinceStart() < seconds * 1000) {
    if (!XPending(x)) {
      poll(&poller, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(x, &event);
    if (event.type != damageEvent + XDamageNotify) continue;
    const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
    const double now = static_cast<std::int32_t>(damage->timestamp - serverStart);
    const XRectangle area = damage->area;
    if (!firstFrameSeen && screen->AnyLit(area)) {
      firstFrameSeen = true;
      std::printf("first-frame-ms=%.0f\n", now);
      std::fflush(stdout);
    }
    char orientation = 0;
    if (area.height <= kBandThickness && area.width >= kBandLength) orientation = 'r';
    if (area.width <= kBandThickness && area.height >= kBandLength) orientation = 'c';
    if (!orientation) continue;
    const int position = orientation == 'r' ? area.y : area.x;
    // A band that jumps, or comes again exactly where the last one was, starts another wipe:
    // two wipes one after the other, the second starting at the far side or where the first
    // ended (one wipe's band always moves, though it may grow or shrink at an edge).
    const bool jumped = std::abs(position - wipe.position) > 2 * kBandThickness;
    const bool again = area.x == wipe.last.x && area.y == wipe.last.y &&
                       area.width == wipe.last.width && area.height == wipe.last.height;
    if (wipe.updates && (orientation != wipe.orientation || now - wipe.lastMs > kWipeGapMs ||
                         jumped || again)) {
      Report(wipe);
      wipe = Wipe{};
    }
    if (!wipe.updates) {
      wipe.orientation = orientation;
      wipe.firstMs = now;
    }
    ++wipe.updates;
    wipe.lastMs = now;
    wipe.position = position;
    wipe.last = area;
  }
  Report(wipe);
  std::vector<pid_t> tagged;
  if (tag) Account(tag, tagged);
  kill(-child, SIGKILL);
  for (pid_t pid : tagged) kill(pid, SIGKILL);
  waitpid(child, nullptr, 0);
  screen.reset();
  XCloseDisplay(x);
  return 0;
}
