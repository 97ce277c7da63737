#pragma once
// Which value of a setting wins: the administrator's, then a command-line switch, then the user's
// own, then the system's default, then the program's own. Every setting the saver reads is decided here; a platform only
// says what each layer holds.

#include <optional>
#include <string>

#include "platform/Platform.h"

namespace settings {

// Where the value that won came from.
// Only a value that is the user's (or the program's own default) is ever stored as the user's.
enum class Source { Administrator, CommandLine, User, SystemDefault, BuiltIn };

template <class T>
struct Decided {
  T value;
  Source source;
};

namespace detail {
struct Layer {
  platform::RegLayer layer;
  Source source;
};
inline constexpr Layer kLayers[] = {
    {platform::RegLayer::MachinePolicy, Source::Administrator},
    {platform::RegLayer::UserPolicy, Source::Administrator},
    // A command-line switch comes in here: over the user's own value, under the administrator's.
    {platform::RegLayer::User, Source::User},
    {platform::RegLayer::SystemDefault, Source::SystemDefault},
};
}  // namespace detail

// The value of the setting stored as `name` in the user's `key`. `read` gives what one layer's
// reading means for this setting, or nullopt where that layer leaves the decision to the next;
// when every layer does, `builtIn` wins.
// `fromSwitch` is the value a command-line switch gave, if any.
template <class T, class Read>
Decided<T> Decide(platform::RegistryService& registry, const std::string& key,
                  const std::string& name, Read read, T builtIn,
                  const std::optional<T>& fromSwitch = std::nullopt) {
  for (const detail::Layer& layer : detail::kLayers) {
    if (layer.source == Source::User && fromSwitch) return {*fromSwitch, Source::CommandLine};
    if (std::optional<T> value = read(layer.source, registry.ReadValue(layer.layer, key, name)))
      return {*value, layer.source};
  }
  return {builtIn, Source::BuiltIn};
}

}  // namespace settings
