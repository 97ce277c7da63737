#pragma once
// The screen-saver password: the user's setting in the registry file, checked and changed
// through PAM with our own prompts.

#include "platform/PasswordLatch.h"
#include "platform/Platform.h"
#include "platform/linux/Registry.h"
#include "platform/linux/Session.h"

namespace linuxos {

class Passwords final : public platform::PasswordService {
 public:
  Passwords(Session& session, Registry& registry) : session_(session), registry_(registry) {}
  // The full-screen saver takes the screen: the password decision is made now (see
  // PasswordLatch). Inside a host nothing is decided: the host owns the lock.
  void LockStarting();
  // A DWORD "ScreenSaveUsePassword" under "Control Panel\Desktop": non-zero asks for the
  // password. A value of any other type counts as on, so a lock is never dropped silently.
  bool PasswordRequired() override;
  std::optional<bool> VerifyPassword(platform::WindowHandle owner) override;
  bool ChangePassword(platform::WindowHandle owner) override;

 private:
  platform::PasswordSetting ReadSetting() const;

  Session& session_;
  Registry& registry_;
  platform::PasswordLatch latch_;
};

}  // namespace linuxos
