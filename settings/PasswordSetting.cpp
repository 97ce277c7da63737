/*
 * Turns each layer's reading into a password decision and lets Decide walk the layers until one
 * gives an answer.
 */
#include "settings/PasswordSetting.h"

namespace settings {

namespace {
constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";
}  // namespace

std::optional<platform::PasswordSetting> PasswordAt(Source source,
                                                    const platform::RegReading& reading) {
  using platform::PasswordSetting;
  switch (reading.status) {
    case platform::RegReading::Status::Absent: return std::nullopt;
    // This counts as an answer, not as nullopt, so Decide stops here and a lower layer's 0 cannot
    // switch the password off.
    case platform::RegReading::Status::Unreadable: return PasswordSetting::Unreadable;
    case platform::RegReading::Status::Found: break;
  }
  // A string "0" is no DWORD, so it gives On; only a DWORD 0 gets past.
  if (reading.value.type != platform::RegType::Dword || reading.value.dword != 0)
    return PasswordSetting::On;
  if (source == Source::Administrator) return std::nullopt;
  return PasswordSetting::Off;
}

platform::PasswordSetting ReadPasswordSetting(platform::RegistryService& registry) {
  return Decide(registry, kDesktopKey, kUsePasswordValue, PasswordAt,
                platform::PasswordSetting::Off)
      .value;
}

}  // namespace settings
