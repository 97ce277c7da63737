#include "platform/linux/wayland/WaylandDesktop.h"

#include <stdexcept>

#include "platform/linux/Log.h"
#include "platform/linux/Unlock.h"
#include "settings/PasswordSetting.h"

namespace linuxos {

bool WaylandPasswords::PasswordRequired() {
  return latch_.Required(settings::ReadPasswordSetting(registry_));
}

void WaylandPasswords::LockStarting() {
  latch_.Start(settings::ReadPasswordSetting(registry_));
  if (!latch_.Current()) return;
  if (const auto why = WhyItCannotLock(choice_, lock_.Offered())) RefuseToLock(*why);
  pam_ = std::make_unique<PamLock>();
  std::string reason;
  if (!pam_->Start(reason)) RefuseToLock("the screen cannot be locked: " + reason);
  prompt_.Prepare(UnlockQuestion());
  lock_.Take();
}

std::optional<bool> WaylandPasswords::VerifyPassword(platform::WindowHandle) {
  // The saver started without the password, as an overlay: there is no lock to keep, and no
  // prompt could make one now.
  if (!pam_) {
    LogError("the password was switched on while the screen saver ran; it cannot be asked here");
    return std::nullopt;
  }
  // Until the compositor has locked the session there is nothing to unlock; and a move of the
  // pointer while the prompt waits asks for no second one.
  if (!lock_.Held() || asking_) return false;
  asking_ = true;
  struct Asking {
    bool& asking;
    ~Asking() { asking = false; }
  } asking{asking_};
  switch (Unlock(*pam_, prompt_)) {
    case UnlockOutcome::Unlocked:
      lock_.Release();
      return true;
    case UnlockOutcome::Refused:
      prompt_.Refused();
      return false;
    case UnlockOutcome::GaveUp:
      break;
  }
  return false;
}

bool WaylandPasswords::ChangePassword(platform::WindowHandle) {
  throw std::logic_error("the Wayland driver shows no dialog to change the password");
}

std::uint32_t WaylandDesktop::GetWindowLong(platform::WindowHandle window, int index) {
  const auto it = styles_.find({window, index});
  return it == styles_.end() ? 0 : it->second;
}

void WaylandDesktop::SetWindowLong(platform::WindowHandle window, int index, std::uint32_t value) {
  styles_[{window, index}] = value;
}

void WaylandDesktop::SetParent(platform::WindowHandle, platform::WindowHandle) {
  throw std::logic_error("the Wayland driver puts no window inside another program's");
}

void WaylandDesktop::SetScreenSaverRunning(bool running) {
  if (running) passwords_.LockStarting();
  running_ = running;
}

int WaylandDesktop::ShowCursor(bool show) {
  cursorCounter_ += show ? 1 : -1;
  connection_.SetCursorHidden(cursorCounter_ < 0);
  return cursorCounter_;
}

}  // namespace linuxos
