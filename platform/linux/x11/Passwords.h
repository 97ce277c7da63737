#pragma once
// The screen-saver password: the user's setting in the registry file, checked through PAM with
// the program's own prompt over the locked saver, and changed through PAM in a dialog.

#include <memory>

#include "platform/PasswordLatch.h"
#include "platform/Platform.h"
#include "platform/linux/Driver.h"
#include "platform/linux/Pam.h"
#include "platform/linux/Registry.h"
#include "platform/linux/x11/LockPrompt.h"
#include "platform/linux/x11/Session.h"

namespace linuxos {

class Passwords final : public platform::PasswordService {
 public:
  Passwords(Session& session, Registry& registry, const DriverChoice& driver)
      : session_(session), registry_(registry), driver_(driver) {}
  // The setting as the administrator's, the user's and the system's values decide it (see
  // settings::ReadPasswordSetting), held by the latch.
  bool PasswordRequired() override;
  // Whether the running saver is a lock, as decided so far, without reading the setting again.
  bool Locked() const { return latch_.Current(); }
  // Never nullopt: a lock whose check cannot run stays locked.
  std::optional<bool> VerifyPassword(platform::WindowHandle owner) override;
  bool ChangePassword(platform::WindowHandle owner) override;

  // The full-screen saver is about to cover the screen. The password decision is made now (see
  // PasswordLatch); inside a host nothing is decided, the host owns the lock. With the password
  // on, everything the unlock needs is loaded now (PAM's modules, the prompt's window and fonts);
  // a lock that PAM cannot serve, or that the driver cannot hold in this session, does not
  // start: the program says why and ends before anything is shown.
  void LockStarting();

 private:
  platform::PasswordSetting ReadSetting();
  void PreparePrompt();

  Session& session_;
  Registry& registry_;
  const DriverChoice& driver_;
  platform::PasswordLatch latch_;
  std::unique_ptr<PamLock> pam_;
  std::unique_ptr<LockPrompt> prompt_;
};

}  // namespace linuxos
