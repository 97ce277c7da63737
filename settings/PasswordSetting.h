#pragma once
// Whether the full-screen saver asks for the password: "ScreenSaveUsePassword" under
// "Control Panel\Desktop", decided over the layers as every setting is (see Precedence.h).

#include <optional>

#include "platform/PasswordLatch.h"
#include "platform/Platform.h"
#include "settings/Precedence.h"

namespace settings {

// What one layer's value means for the password. A non-zero DWORD asks for it; a value of any
// other kind asks too, and one that cannot be read is left to the latch, so the lock is never
// dropped on a value nobody can make sense of. The administrator can only switch the password
// on: a 0 there leaves it to the user. The user's own 0 and the system default's 0 switch it off.
std::optional<platform::PasswordSetting> PasswordAt(Source source,
                                                    const platform::RegReading& reading);

// The setting as the layers decide it; off when none holds one.
platform::PasswordSetting ReadPasswordSetting(platform::RegistryService& registry);

}  // namespace settings
