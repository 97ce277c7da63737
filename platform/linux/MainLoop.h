#pragma once
// Timers, posted tasks and the message loop on GLib's main context, which every driver's
// connection to its display (and the dialogs' toolkit, once started) joins as a source.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>

#include "platform/Platform.h"

namespace linuxos {

class MainLoop {
 public:
  using TimerId = platform::WindowSystem::TimerId;

  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  TimerId StartTimer(unsigned intervalMs, std::function<void()> tick);
  void StopTimer(TimerId id);
  void RunLoop(const std::function<bool()>& terminated);
  void ProcessMessages();
  void PostTask(std::function<void()> task);
  void Sleep(unsigned ms);
  std::int64_t MonotonicMicroseconds();

 private:
  struct Timer {
    std::function<void()> tick;
    guint source = 0;
  };
  static gboolean OnTimer(gpointer data);

  std::map<TimerId, Timer> timers_;
  TimerId nextTimer_ = 1;
};

}  // namespace linuxos
