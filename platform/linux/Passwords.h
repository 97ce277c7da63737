#pragma once
// The screen-saver password: the user's setting in the registry file, checked and changed
// through PAM with our own prompts.

#include "platform/Platform.h"
#include "platform/linux/Session.h"

namespace linuxos {

class Passwords final : public platform::PasswordService {
 public:
  Passwords(Session& session, platform::RegistryService& registry)
      : session_(session), registry_(registry) {}
  // A DWORD "ScreenSaveUsePassword" under "Control Panel\Desktop": non-zero asks for the
  // password. A value of any other type counts as on, so a lock is never dropped silently.
  bool PasswordRequired() override;
  std::optional<bool> VerifyPassword(platform::WindowHandle owner) override;
  bool ChangePassword(platform::WindowHandle owner) override;

 private:
  Session& session_;
  platform::RegistryService& registry_;
};

}  // namespace linuxos
