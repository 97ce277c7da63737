/*
 * Decides whether the running saver is a lock, prepares PAM and the prompt for it, checks the
 * unlock password and runs password changes. LockStarting settles the decision in the latch that
 * PasswordRequired asks later. VerifyPassword reuses the PAM object and prompt made there, or
 * makes whichever is absent.
 */
#include "platform/linux/x11/Passwords.h"

#include "platform/linux/Toolkit.h"
#include "platform/linux/Unlock.h"
#include "settings/PasswordSetting.h"

namespace linuxos {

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
  // With the password off, neither PAM nor the prompt is set up.
  if (!latch_.Current()) return;
  if (const auto why = WhyItCannotLock(driver_, false)) RefuseToLock(*why);
  pam_ = std::make_unique<PamLock>();
  std::string reason;
  if (!pam_->Start(reason)) RefuseToLock("the screen cannot be locked: " + reason);
  PreparePrompt();
}

void Passwords::PreparePrompt() {
  // VerifyPassword comes through here on each check, so an existing prompt is kept with its window
  // and fonts.
  if (prompt_) return;
  prompt_ = std::make_unique<LockPrompt>(session_, kUnlockTitle);
  prompt_->Prepare(UnlockQuestion());
}

std::optional<bool> Passwords::VerifyPassword(platform::WindowHandle) {
  // A lock that started some other way gets its parts now.
  if (!pam_) pam_ = std::make_unique<PamLock>();
  PreparePrompt();
  return Unlock(*pam_, *prompt_) == UnlockOutcome::Unlocked;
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
  // After a cancelled question no result is shown, but the return value is still true: false means
  // only that the change did not start.
  if (!cancelled)
    prompt->Conclude(outcome.succeeded ? "The password of " + CurrentUserName() + " was changed."
                                      : "The password was not changed: " + outcome.error);
  return true;
}

}  // namespace linuxos
