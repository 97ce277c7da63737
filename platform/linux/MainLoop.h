#pragma once
// Timers, posted tasks and the message loop on GLib's main context, which every driver's
// connection to its display (and the dialogs' toolkit, once started) joins as a source: the
// part of a window system that is the same under every driver.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>

#include "platform/Platform.h"

namespace linuxos {

class MainLoop : public platform::WindowSystem {
 public:
  MainLoop();
  ~MainLoop() override;
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  TimerId StartTimer(unsigned intervalMs, std::function<void()> tick) final;
  void StopTimer(TimerId id) final;
  void RunLoop(const std::function<bool()>& terminated) final;
  void ProcessMessages() final;
  void PostTask(std::function<void()> task) final;
  void Sleep(unsigned ms) final;
  std::int64_t MonotonicMicroseconds() final;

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
