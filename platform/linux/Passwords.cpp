#include "platform/linux/Passwords.h"

#include <pwd.h>
#include <unistd.h>

#include "platform/linux/Pam.h"
#include "platform/linux/Toolkit.h"

namespace linuxos {

namespace {
constexpr const char* kTitle = "Tobble screen saver password";
}  // namespace

std::string CurrentUserName() {
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_name ? entry->pw_name : "";
}

platform::PasswordSetting Passwords::ReadSetting() const {
  const posixfs::Lookup found = registry_.Read("Control Panel\\Desktop", "ScreenSaveUsePassword");
  switch (found.status) {
    case posixfs::Lookup::Status::Absent: return platform::PasswordSetting::Off;
    case posixfs::Lookup::Status::Unreadable: return platform::PasswordSetting::Unreadable;
    case posixfs::Lookup::Status::Found: break;
  }
  if (found.value.type == posixfs::RegType::Dword && found.value.dword == 0)
    return platform::PasswordSetting::Off;
  return platform::PasswordSetting::On;
}

void Passwords::LockStarting() {
  if (!session_.Host()) latch_.Start(ReadSetting());
}

bool Passwords::PasswordRequired() {
  // A host that lends us a window locks the screen itself, if at all.
  if (session_.Host()) return false;
  return latch_.Required(ReadSetting());
}

std::optional<bool> Passwords::VerifyPassword(platform::WindowHandle) {
  std::unique_ptr<Prompt> prompt = session_.Gtk().CreatePrompt(Prompt::Placement::OverSaver, kTitle, 0);
  // The user answers before PAM starts, so a slow PAM stack never keeps the prompt waiting;
  // PAM's own question is answered with what was typed.
  std::optional<Secret> password =
      prompt->Ask("Enter the password of " + CurrentUserName() + " to close the screen saver.", true);
  if (!password) return false;
  bool answered = false;
  PamPrompts prompts;
  prompts.ask = [&](const std::string& question, bool hidden) -> std::optional<Secret> {
    if (!hidden) return Secret(CurrentUserName().c_str());
    if (answered) return prompt->Ask(question, true);
    answered = true;
    return Secret(password->c_str());
  };
  prompts.tell = [&](const std::string& text) { prompt->Tell(text); };
  // A PAM stack that cannot even start refuses too: a lock never opens on an internal error.
  return session_.Gtk().Authenticate(prompts).succeeded;
}

bool Passwords::ChangePassword(platform::WindowHandle owner) {
  std::unique_ptr<Prompt> prompt = session_.Gtk().CreatePrompt(
      Prompt::Placement::Dialog, "Change the screen saver password", owner);
  bool cancelled = false;
  PamPrompts prompts;
  prompts.ask = [&](const std::string& question, bool hidden) {
    std::optional<Secret> answer = prompt->Ask(question, hidden);
    if (!answer) cancelled = true;
    return answer;
  };
  prompts.tell = [&](const std::string& text) { prompt->Tell(text); };
  const PamOutcome outcome = session_.Gtk().ChangePassword(prompts);
  if (!outcome.started) return false;
  if (!cancelled)
    prompt->Conclude(outcome.succeeded ? "The password of " + CurrentUserName() + " was changed."
                                      : "The password was not changed: " + outcome.error);
  return true;
}

}  // namespace linuxos
