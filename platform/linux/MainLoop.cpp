#include "platform/linux/MainLoop.h"

#include <sys/prctl.h>

#include <chrono>
#include <thread>

#include "platform/linux/Dispatch.h"

namespace linuxos {

namespace {
// ProcessMessages hands out at most this many dispatches, so a source that is always ready
// cannot keep a wipe from going on.
constexpr int kMostDispatches = 200;

struct TimerTag {
  MainLoop* loop;
  MainLoop::TimerId id;
};
}  // namespace

MainLoop::MainLoop() {
  // A wipe sleeps 5 ms hundreds of times in a row; the default slack of 50 µs per sleep would
  // add a percent to every wipe.
  prctl(PR_SET_TIMERSLACK, 1UL);
}

MainLoop::~MainLoop() {
  for (auto& [id, timer] : timers_) g_source_remove(timer.source);
}

gboolean MainLoop::OnTimer(gpointer data) {
  auto* tag = static_cast<TimerTag*>(data);
  MainLoop* loop = tag->loop;
  const TimerId id = tag->id;
  auto it = loop->timers_.find(id);
  if (it == loop->timers_.end()) return G_SOURCE_REMOVE;
  // A copy: the tick may stop or restart its own timer.
  auto tick = it->second.tick;
  ReportingErrors(tick);
  return loop->timers_.count(id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

MainLoop::TimerId MainLoop::StartTimer(unsigned intervalMs, std::function<void()> tick) {
  const TimerId id = nextTimer_++;
  auto* tag = new TimerTag{this, id};
  const guint source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, intervalMs, &MainLoop::OnTimer, tag,
      [](gpointer data) { delete static_cast<TimerTag*>(data); });
  timers_[id] = Timer{std::move(tick), source};
  return id;
}

void MainLoop::StopTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  g_source_remove(it->second.source);
  timers_.erase(it);
}

void MainLoop::RunLoop(const std::function<bool()>& terminated) {
  while (!terminated()) g_main_context_iteration(nullptr, TRUE);
}

void MainLoop::ProcessMessages() {
  // An iteration that finds nothing to dispatch says so: one look at the sources per call when
  // nothing is pending, as between a wipe's steps.
  for (int i = 0; i < kMostDispatches && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

void MainLoop::PostTask(std::function<void()> task) {
  // A source of high priority runs first in the loop's next iteration, before the display's
  // events waiting then; the saver's window has painted as it was shown.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        ReportingErrors(*static_cast<std::function<void()>*>(data));
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void MainLoop::Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::int64_t MainLoop::MonotonicMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace linuxos
