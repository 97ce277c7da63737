#include "platform/linux/x11/WindowSystem.h"

#include <sys/prctl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/linux/Dispatch.h"
#include "platform/linux/Toolkit.h"
#include "platform/linux/x11/SaverWindow.h"
#include "platform/linux/x11/WindowProperties.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace linuxos {

namespace {
// The form font's text height at 96 pixels per inch, the design resolution.
constexpr int kDesignTextHeight = 13;
constexpr double kDesignDpi = 96.0;
// ProcessMessages hands out at most this many dispatches, so a source that is always ready
// cannot keep a wipe from going on.
constexpr int kMostDispatches = 200;

struct TimerTag {
  WindowSystem* system;
  WindowSystem::TimerId id;
};
}  // namespace

WindowSystem::WindowSystem(Session& session, WindowProcs& procs)
    : session_(session), procs_(procs) {
  // A wipe sleeps 5 ms hundreds of times in a row; the default slack of 50 µs per sleep would
  // add a percent to every wipe.
  prctl(PR_SET_TIMERSLACK, 1UL);
}

WindowSystem::~WindowSystem() {
  for (auto& [id, timer] : timers_) g_source_remove(timer.source);
  if (application_) XDestroyWindow(session_.X(), application_);
}

std::unique_ptr<forms::FormPeer> WindowSystem::CreatePeer(forms::TForm& form) {
  if (form.BorderStyle() == forms::TFormBorderStyle::bsNone)
    return std::make_unique<SaverWindow>(session_, procs_, form);
  return session_.Gtk().CreateDialog(form, procs_);
}

platform::WindowHandle WindowSystem::ApplicationWindow() {
  if (!application_) {
    // Never shown: it exists so that the application's title names a window, as the
    // taskbar window does elsewhere.
    XSetWindowAttributes attributes{};
    application_ = XCreateWindow(session_.X(), session_.Root(), 0, 0, 1, 1, 0, 0, InputOnly,
                                 CopyFromParent, 0, &attributes);
    SetWindowName(session_.X(), application_, title_);
  }
  return static_cast<platform::WindowHandle>(application_);
}

void WindowSystem::SetApplicationTitle(const std::string& title) {
  title_ = title;
  if (application_) SetWindowName(session_.X(), application_, title);
}

gboolean WindowSystem::OnTimer(gpointer data) {
  auto* tag = static_cast<TimerTag*>(data);
  WindowSystem* system = tag->system;
  const TimerId id = tag->id;
  auto it = system->timers_.find(id);
  if (it == system->timers_.end()) return G_SOURCE_REMOVE;
  // A copy: the tick may stop or restart its own timer.
  auto tick = it->second.tick;
  ReportingErrors(tick);
  return system->timers_.count(id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

platform::WindowSystem::TimerId WindowSystem::StartTimer(unsigned intervalMs,
                                                         std::function<void()> tick) {
  const TimerId id = nextTimer_++;
  auto* tag = new TimerTag{this, id};
  const guint source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, intervalMs, &WindowSystem::OnTimer, tag,
      [](gpointer data) { delete static_cast<TimerTag*>(data); });
  timers_[id] = Timer{std::move(tick), source};
  return id;
}

void WindowSystem::StopTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  g_source_remove(it->second.source);
  timers_.erase(it);
}

void WindowSystem::RunLoop(const std::function<bool()>& terminated) {
  while (!terminated()) g_main_context_iteration(nullptr, TRUE);
}

void WindowSystem::ProcessMessages() {
  // An iteration that finds nothing to dispatch says so: one look at the sources per call when
  // nothing is pending, as between a wipe's steps.
  for (int i = 0; i < kMostDispatches && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

void WindowSystem::PostTask(std::function<void()> task) {
  // A source of high priority runs first in the loop's next iteration, before the X events
  // waiting then; the saver's window has painted as it was shown.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        ReportingErrors(*static_cast<std::function<void()>*>(data));
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void WindowSystem::Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::int64_t WindowSystem::MonotonicMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void WindowSystem::MessageBox(const std::string& text, const std::string& caption) {
  session_.Gtk().MessageBox(text, caption);
}

// The screen the program's forms know: the primary monitor, or the window a host lent us.
ScreenArea WindowSystem::Screen() {
  return session_.Host() ? session_.HostArea() : session_.Monitors().front();
}

int WindowSystem::ScreenWidth() { return Screen().width; }

int WindowSystem::ScreenHeight() { return Screen().height; }

int WindowSystem::FormFontTextHeight() {
  // The desktop's font resolution (Xft.dpi), as the toolkit reads it.
  double dpi = kDesignDpi;
  if (const char* resources = XResourceManagerString(session_.X())) {
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
      const double read = std::strtod(value.addr, nullptr);
      if (read > 0) dpi = read;
    }
    if (database) XrmDestroyDatabase(database);
  }
  return static_cast<int>(std::lround(kDesignTextHeight * dpi / kDesignDpi));
}

}  // namespace linuxos
