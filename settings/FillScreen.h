#pragma once
// Whether a story of the user's own fills the screen: its photos and title card take the whole
// space above the caption rows, decoded at that size, and the rows grow with the screen. Stored
// per user beside the message speed as "1" (on) or "0"; the built-in story never fills.

#include <optional>

#include "platform/Platform.h"
#include "settings/Precedence.h"

namespace settings {

inline constexpr const char* kFillValue = "FillScreen";

// What a layer's value says: a DWORD or a decimal text, non-zero for on. Anything else leaves the
// decision to the next layer.
std::optional<bool> FillAt(Source source, const platform::RegReading& reading);

// The administrator's choice, then the user's own, then the system's default; off when none
// says.
Decided<bool> DecideFill(platform::RegistryService& registry);

// Stores `fill` as the user's own choice. Raises RegistryError.
void SaveFillChoice(platform::RegistryService& registry, bool fill);

}  // namespace settings
