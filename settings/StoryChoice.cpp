/*
 * Decides the story path over the registry layers and a switch, and stores the user's own.
 */
#include "settings/StoryChoice.h"

#include "settings/Speed.h"

namespace settings {

std::optional<std::string> StoryAt(Source, const platform::RegReading& reading) {
  if (reading.status != platform::RegReading::Status::Found) return std::nullopt;
  if (reading.value.type != platform::RegType::String) return std::nullopt;
  // An empty text is an answer, not a gap: a user's stored "" ends the search, so a path in the
  // system's default is not reached.
  return reading.value.text;
}

Decided<std::string> DecideStory(platform::RegistryService& registry,
                                 const std::optional<std::string>& fromSwitch) {
  return Decide(registry, SubKey(), kStoryValue, StoryAt, std::string(), fromSwitch);
}

void SaveStoryChoice(platform::RegistryService& registry, const std::string& path) {
  registry.CreateKey(kSpeedKey);
  registry.CreateKey(SubKey());
  registry.SetString(SubKey(), kStoryValue, path);
}

}  // namespace settings
