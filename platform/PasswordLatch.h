#pragma once
// The full-screen saver's password decision, shared by the platforms that read the setting.

#include <optional>

namespace platform {

// What one read of the user's password setting found.
enum class PasswordSetting { Off, On, Unreadable };

// The decision is made once, as the lock starts: a setting that cannot be read then asks for the
// password, since the user's own password still opens the lock while a broken settings file never
// must. Afterwards a read can only raise it: a setting removed, replaced, switched off or broken
// under a running lock changes nothing, and one switched on takes effect.
class PasswordLatch {
 public:
  void Start(PasswordSetting setting) { required_ = setting != PasswordSetting::Off; }
  // The decision for a close request, given what a read found now; the first request decides as
  // the start does when no start was seen.
  bool Required(PasswordSetting setting) {
    if (!required_)
      Start(setting);
    else if (setting == PasswordSetting::On)
      required_ = true;
    return *required_;
  }
  // The decision as it stands, without a read: off until a start or a close request made one.
  bool Current() const { return required_.value_or(false); }

 private:
  std::optional<bool> required_;
};

}  // namespace platform
