#include "platform/linux/wayland/WaylandDesktop.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/linux/Log.h"
#include "settings/PasswordSetting.h"

namespace linuxos {

bool WaylandPasswords::PasswordRequired() {
  return latch_.Required(settings::ReadPasswordSetting(registry_));
}

void WaylandPasswords::LockStarting() {
  latch_.Start(settings::ReadPasswordSetting(registry_));
  if (!latch_.Current()) return;
  LogError(WhyItCannotLock(choice_).value_or("the screen cannot be locked"));
  std::exit(EXIT_FAILURE);
}

std::optional<bool> WaylandPasswords::VerifyPassword(platform::WindowHandle) {
  LogError("the password was switched on while the screen saver ran; it cannot be asked here");
  return std::nullopt;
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
