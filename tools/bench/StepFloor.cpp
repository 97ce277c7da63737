// The floor of the side-by-side benchmark: the least any program can do to put on screen what
// our saver puts there in its first minute. It covers the screen with a window, shows a first
// frame (a grey 640 x 480 picture in the middle), then makes four wipes over that picture, as
// our saver does at a tick a second: bands of four lines, moved by one line every 5 ms counted
// from the wipe's start, each step sent to the server at once. The server fills the bands; the
// program copies no pixel and lays nothing out, so its start, CPU and memory are what the steps
// themselves cost: the X connection, the wake-ups and one request a step.
//
//   tobble-step-floor     (runs until it is ended)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

#include "StepFloorPlan.h"

namespace {

using namespace floorplan;
constexpr std::int64_t kStepNs = std::int64_t{kStepMs} * 1'000'000;

std::int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void SleepUntil(std::int64_t due) {
  timespec at{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

struct Stage {
  Display* x;
  Window window;
  GC gc;
  int left;
  int top;
};

void Wipe(const Stage& s, bool rows, unsigned long colour) {
  const int lines = rows ? kPictureHeight : kPictureWidth;
  const int last = kBand * ((lines - 1) / kBand);
  XSetForeground(s.x, s.gc, colour);
  const std::int64_t start = Now();
  for (int step = 0; step <= last; ++step) {
    if (rows)
      XFillRectangle(s.x, s.window, s.gc, s.left, s.top + step, kPictureWidth, kBand);
    else
      XFillRectangle(s.x, s.window, s.gc, s.left + step, s.top, kBand, kPictureHeight);
    XFlush(s.x);
    SleepUntil(start + (step + 1) * kStepNs);
  }
}

}  // namespace

int main() {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 1;
  const int screen = DefaultScreen(x);
  const int width = DisplayWidth(x, screen);
  const int height = DisplayHeight(x, screen);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(x, screen);
  attributes.override_redirect = True;
  const Window window = XCreateWindow(x, RootWindow(x, screen), 0, 0, width, height, 0,
                                      CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWOverrideRedirect, &attributes);
  XMapRaised(x, window);
  const Stage s{x, window, XCreateGC(x, window, 0, nullptr), (width - kPictureWidth) / 2,
                 (height - kPictureHeight) / 2};
  const unsigned long grey = 0x808080;
  XSetForeground(x, s.gc, grey);
  XFillRectangle(x, window, s.gc, s.left, s.top, kPictureWidth, kPictureHeight);
  XFlush(x);

  const std::int64_t begun = Now();
  bool rows = true;
  for (const int at : kChanges) {
    SleepUntil(begun + std::int64_t{at} * 1'000'000'000);
    Wipe(s, rows, BlackPixel(x, screen));
    Wipe(s, !rows, grey);
    rows = !rows;
  }
  for (;;) pause();
}
