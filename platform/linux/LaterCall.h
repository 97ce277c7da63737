#pragma once
// A call that GLib's main context makes once it has nothing more urgent to do, at most one
// waiting at a time, and never after its owner is gone.

#include <glib.h>

#include <functional>

namespace linuxos {

class IdleCall {
 public:
  IdleCall(int priority, std::function<void()> call)
      : priority_(priority), call_(std::move(call)) {}
  ~IdleCall() { Cancel(); }
  IdleCall(const IdleCall&) = delete;
  IdleCall& operator=(const IdleCall&) = delete;

  // Does nothing while a call waits already.
  void Schedule();
  void Cancel();

 private:
  int priority_;
  std::function<void()> call_;
  guint source_ = 0;
};

}  // namespace linuxos
