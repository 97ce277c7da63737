#pragma once
// Which story the saver plays: the built-in one, or a story file of the user's own, stored per
// user beside the message speed (a path in UTF-8; empty for the built-in story).

#include <optional>
#include <string>

#include "platform/Platform.h"
#include "settings/Precedence.h"

namespace settings {

inline constexpr const char* kStoryValue = "Story";

// The story a layer's value names: a text value, its path (empty: the built-in story). A value
// of another kind, or one that cannot be read, leaves the choice to the next layer.
std::optional<std::string> StoryAt(Source source, const platform::RegReading& reading);

// The story to play: the administrator's, then `fromSwitch` (a command-line switch), then the
// user's own, then the system's default; the built-in story when none names one.
Decided<std::string> DecideStory(platform::RegistryService& registry,
                                 const std::optional<std::string>& fromSwitch = std::nullopt);

// Stores `path` as the user's own choice (empty: the built-in story). Raises RegistryError.
void SaveStoryChoice(platform::RegistryService& registry, const std::string& path);

}  // namespace settings
