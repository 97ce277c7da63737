#pragma once
// PAM transactions for the current user on the program's own service, "tobble-screensaver"
// (installed as /etc/pam.d/tobble-screensaver). They run in the dialogs' module, as only its
// prompts need them (the program reaches them through the Toolkit): the bare saver maps no PAM.

#include <functional>
#include <optional>
#include <string>

#include "platform/linux/Secret.h"

namespace linuxos {

// How a transaction talks to the user.
struct PamPrompts {
  // Answers a question (`hidden`: a password, never echoed); nullopt cancels.
  std::function<std::optional<Secret>(const std::string& question, bool hidden)> ask;
  // Passes on an information or error text.
  std::function<void(const std::string& text)> tell;
};

struct PamOutcome {
  bool started = false;    // false: PAM could not be set up for this service and user
  bool succeeded = false;
  std::string error;       // PAM's text for a failure
};

// The program's own.
std::string CurrentUserName();
// The module's: checks the user's password (and that the account may be used now).
PamOutcome PamAuthenticate(const PamPrompts& prompts);
// Changes the user's password.
PamOutcome PamChangePassword(const PamPrompts& prompts);

}  // namespace linuxos
