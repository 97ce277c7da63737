#pragma once
// The compositor's session lock (ext-session-lock-v1). Once taken, every surface the program
// makes over an output is a lock surface, and the compositor shows the desktop again only when
// we unlock: if the program dies, the session stays locked.

#include "platform/linux/wayland/Connection.h"

namespace linuxos {

class SessionLock {
 public:
  explicit SessionLock(Connection& connection) : connection_(connection) {}
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  bool Offered() const;
  // Asks the compositor for the lock, before anything is shown. A compositor that refuses it
  // ends the program here with a message.
  void Take();
  // The compositor says the session is locked: every output shows our surfaces.
  bool Held() const { return held_; }
  // Unlocks the session; the program's surfaces are no lock's from then on.
  void Release();

  void OnLocked() { held_ = true; }
  void OnFinished();

 private:
  Connection& connection_;
  bool held_ = false;
};

}  // namespace linuxos
