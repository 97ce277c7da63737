#include "platform/linux/x11/Passwords.h"

#include <cstdlib>

#include "platform/linux/Log.h"
#include "platform/linux/Toolkit.h"
#include "settings/PasswordSetting.h"

namespace linuxos {

namespace {
constexpr const char* kTitle = "Tobble screen saver password";

// Before anything is on screen: a lock that cannot hold is no lock, and the user hears why.
[[noreturn]] void RefuseToLock(const std::string& reason) {
  LogError(reason);
  std::exit(EXIT_FAILURE);
}

std::string UnlockQuestion() {
  return "Enter the password of " + CurrentUserName() + " to close the screen saver.";
}
}  // namespace

platform::PasswordSetting Passwords::ReadSetting() {
  return settings::ReadPasswordSetting(registry_);
}

bool Passwords::PasswordRequired() {
  // A host that lends us a window locks the screen itself, if at all.
  if (session_.Host()) return false;
  return latch_.Required(ReadSetting());
}

void Passwords::LockStarting() {
  if (session_.Host()) return;
  latch_.Start(ReadSetting());
  if (!latch_.Current()) return;
  if (const auto why = WhyItCannotLock(driver_)) RefuseToLock(*why);
  pam_ = std::make_unique<PamLock>();
  std::string reason;
  if (!pam_->Start(reason)) RefuseToLock("the screen cannot be locked: " + reason);
  PreparePrompt();
}

void Passwords::PreparePrompt() {
  if (prompt_) return;
  prompt_ = std::make_unique<LockPrompt>(session_, kTitle);
  prompt_->Prepare(UnlockQuestion());
}

std::optional<bool> Passwords::VerifyPassword(platform::WindowHandle) {
  // A lock that started some other way gets its parts now.
  if (!pam_) pam_ = std::make_unique<PamLock>();
  PreparePrompt();
  LockPrompt& prompt = *prompt_;
  struct Closing {
    LockPrompt& prompt;
    ~Closing() { prompt.Close(); }
  } closing{prompt};
  prompt.Open();
  // The user answers before PAM is asked, so a slow PAM stack never keeps the prompt waiting;
  // PAM's own question is answered with what was typed.
  std::optional<Secret> password = prompt.Ask(UnlockQuestion());
  if (!password) return false;
  bool answered = false;
  PamPrompts prompts;
  prompts.ask = [&](const std::string& question, bool hidden) -> std::optional<Secret> {
    if (!hidden) return Secret(CurrentUserName().c_str());
    if (answered) return prompt.Ask(question);
    answered = true;
    return Secret(password->c_str());
  };
  prompts.tell = [&](const std::string& text) { prompt.Tell(text); };
  const PamOutcome outcome = pam_->Authenticate(prompts);
  // A PAM stack that cannot even start refuses too: a lock never opens on an internal error.
  if (!outcome.started) LogError("the password cannot be checked: " + outcome.error);
  return outcome.succeeded;
}

bool Passwords::ChangePassword(platform::WindowHandle owner) {
  std::unique_ptr<Prompt> prompt =
      session_.Gtk().CreatePrompt("Change the screen saver password", owner);
  bool cancelled = false;
  PamPrompts prompts;
  prompts.ask = [&](const std::string& question, bool hidden) {
    std::optional<Secret> answer = prompt->Ask(question, hidden);
    if (!answer) cancelled = true;
    return answer;
  };
  prompts.tell = [&](const std::string& text) { prompt->Tell(text); };
  const PamOutcome outcome = PamChangePassword(prompts);
  if (!outcome.started) return false;
  if (!cancelled)
    prompt->Conclude(outcome.succeeded ? "The password of " + CurrentUserName() + " was changed."
                                      : "The password was not changed: " + outcome.error);
  return true;
}

}  // namespace linuxos
