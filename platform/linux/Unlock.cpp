#include "platform/linux/Unlock.h"

#include <cstdlib>

#include "platform/linux/Log.h"

namespace linuxos {

std::string UnlockQuestion() {
  return "Enter the password of " + CurrentUserName() + " to close the screen saver.";
}

std::optional<Secret> UnlockPrompt::Ask(const std::string& question) {
  question_ = question;
  told_.clear();
  Refresh();
  std::optional<Secret> answer = answer_.Wait();
  Refresh();
  return answer;
}

void UnlockPrompt::Tell(const std::string& text) {
  told_ = text;
  Refresh();
}

UnlockOutcome Unlock(PamLock& pam, UnlockPrompt& prompt) {
  struct Closing {
    UnlockPrompt& prompt;
    ~Closing() { prompt.Close(); }
  } closing{prompt};
  prompt.Open();
  // The user answers before PAM is asked, so a slow PAM stack never keeps the prompt waiting;
  // PAM's own question is answered with what was typed.
  std::optional<Secret> password = prompt.Ask(UnlockQuestion());
  if (!password) return UnlockOutcome::GaveUp;
  bool answered = false;
  PamPrompts prompts;
  prompts.ask = [&](const std::string& question, bool hidden) -> std::optional<Secret> {
    if (!hidden) return Secret(CurrentUserName().c_str());
    if (answered) return prompt.Ask(question);
    answered = true;
    return Secret(password->c_str());
  };
  prompts.tell = [&](const std::string& text) { prompt.Tell(text); };
  const PamOutcome outcome = pam.Authenticate(prompts);
  // A PAM stack that cannot even start refuses too: a lock never opens on an internal error.
  if (!outcome.started) LogError("the password cannot be checked: " + outcome.error);
  return outcome.succeeded ? UnlockOutcome::Unlocked : UnlockOutcome::Refused;
}

void RefuseToLock(const std::string& reason) {
  LogError(reason);
  std::exit(EXIT_FAILURE);
}

}  // namespace linuxos
