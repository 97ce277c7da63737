#include "platform/linux/wayland/SessionLock.h"

#include <wayland-client.h>

#include "ext-session-lock-v1-client-protocol.h"
#include "platform/linux/EndWithWindow.h"
#include "platform/linux/Log.h"
#include "platform/linux/Unlock.h"

namespace linuxos {

namespace {
// Runs inside libwayland's C code: nothing here throws.
const ext_session_lock_v1_listener kLock = {
    [](void* data, ext_session_lock_v1*) { static_cast<SessionLock*>(data)->OnLocked(); },
    [](void* data, ext_session_lock_v1*) { static_cast<SessionLock*>(data)->OnFinished(); },
};
}  // namespace

bool SessionLock::Offered() const { return connection_.LockManager() != nullptr; }

void SessionLock::Take() {
  ext_session_lock_v1* lock = ext_session_lock_manager_v1_lock(connection_.LockManager());
  ext_session_lock_v1_add_listener(lock, &kLock, this);
  connection_.SetSessionLock(lock);
  // A compositor that will not lock (another program holds the lock) says so at once.
  wl_display_roundtrip(connection_.Display());
}

void SessionLock::OnFinished() {
  if (!held_)
    RefuseToLock("the Wayland compositor refused to lock the session (another program may hold "
                 "its lock), so the screen is not locked");
  // The compositor ended a lock it held: it unlocked the session some way of its own, and
  // there is nothing left for the saver to keep.
  LogError("the Wayland compositor ended the session lock itself");
  EndWithWindow();
}

void SessionLock::Release() {
  ext_session_lock_v1* lock = connection_.SessionLock();
  if (!lock || !held_) return;
  ext_session_lock_v1_unlock_and_destroy(lock);
  connection_.SetSessionLock(nullptr);
  held_ = false;
  // The compositor has the unlock before the program goes on to end.
  wl_display_roundtrip(connection_.Display());
}

}  // namespace linuxos
