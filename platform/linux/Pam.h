#pragma once
// PAM for the current user on the program's own service, "tobble-screensaver" (installed as
// /etc/pam.d/tobble-screensaver). A lock starts its transaction before the screen is covered,
// so PAM's modules are in memory before anyone can type; the password mode runs one
// transaction of its own.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/Secret.h"

struct pam_handle;

namespace linuxos {

// PAM takes answers shorter than its response size (PAM_MAX_RESP_SIZE); more would be cut or
// refused there.
inline constexpr std::size_t kMostPamAnswerBytes = 511;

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

std::string CurrentUserName();

// The lock's transaction.
class PamLock {
 public:
  PamLock() = default;
  ~PamLock();
  PamLock(const PamLock&) = delete;
  PamLock& operator=(const PamLock&) = delete;

  // Starts the transaction (which loads the service's modules); false, with the reason, when
  // PAM cannot be set up for this service and user.
  bool Start(std::string& reason);
  // Checks the user's password and that the account may be used now. A failed attempt ends
  // the transaction and starts a fresh one for the next, as PAM wants.
  PamOutcome Authenticate(const PamPrompts& prompts);

 private:
  void End(int status);

  pam_handle* handle_ = nullptr;
  const PamPrompts* prompts_ = nullptr;  // the attempt's, while it runs
};

// Changes the user's password in a transaction of its own.
PamOutcome PamChangePassword(const PamPrompts& prompts);

}  // namespace linuxos
