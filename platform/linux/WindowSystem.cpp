#include "platform/linux/WindowSystem.h"

#include <sys/prctl.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/linux/Dispatch.h"
#include "platform/linux/Fonts.h"
#include "platform/linux/FormWindow.h"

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
}

std::unique_ptr<forms::FormPeer> WindowSystem::CreatePeer(forms::TForm& form) {
  return std::make_unique<FormWindow>(session_, procs_, form);
}

platform::WindowHandle WindowSystem::ApplicationWindow() {
  if (!application_) {
    // Never shown: it exists so that the application's title names a window, as the
    // taskbar window does elsewhere.
    application_ = std::make_unique<Gtk::Window>();
    application_->set_title(DisplayText(title_));
    gtk_widget_realize(GTK_WIDGET(application_->gobj()));
    applicationHandle_ = static_cast<platform::WindowHandle>(
        Session::XidOf(gtk_widget_get_window(GTK_WIDGET(application_->gobj()))));
  }
  return applicationHandle_;
}

void WindowSystem::SetApplicationTitle(const std::string& title) {
  title_ = title;
  ApplicationWindow();
  application_->set_title(DisplayText(title));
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
  for (int i = 0; i < kMostDispatches && g_main_context_pending(nullptr); ++i)
    g_main_context_iteration(nullptr, FALSE);
}

void WindowSystem::Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void WindowSystem::MessageBox(const std::string& text, const std::string& caption) {
  Gtk::MessageDialog dialog(DisplayText(text), false, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK, true);
  dialog.set_title(DisplayText(caption));
  dialog.set_position(Gtk::WIN_POS_CENTER);
  dialog.run();
}

GdkRectangle WindowSystem::Monitor() const {
  GdkDisplay* display = session_.Gdk();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  return area;
}

int WindowSystem::ScreenWidth() { return Monitor().width; }

int WindowSystem::ScreenHeight() { return Monitor().height; }

int WindowSystem::FormFontTextHeight() {
  double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  if (dpi <= 0) dpi = kDesignDpi;
  return static_cast<int>(std::lround(kDesignTextHeight * dpi / kDesignDpi));
}

}  // namespace linuxos
