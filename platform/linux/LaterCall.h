#pragma once
// A call that GLib's main context makes later: once it has nothing more urgent to do, or after a
// delay. At most one waits at a time, and none is made after its owner is gone.

#include <glib.h>

#include <functional>

namespace linuxos {

class LaterCall {
 public:
  // `priority` places the call among GLib's other sources (G_PRIORITY_*).
  LaterCall(int priority, std::function<void()> call)
      : priority_(priority), call_(std::move(call)) {}
  ~LaterCall() { Cancel(); }
  LaterCall(const LaterCall&) = delete;
  LaterCall& operator=(const LaterCall&) = delete;

  // Each does nothing while a call waits already.
  void WhenIdle();
  void After(unsigned ms);
  // Whatever waits is dropped, and the call waits `ms` from now.
  void Restart(unsigned ms) {
    Cancel();
    After(ms);
  }
  void Cancel();

 private:
  static gboolean Run(gpointer data);

  int priority_;
  std::function<void()> call_;
  guint source_ = 0;
};

}  // namespace linuxos
