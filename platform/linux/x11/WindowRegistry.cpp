/*
 * Keeps two maps under the same window numbers, one to form windows it does not own and one to
 * their styles. Removing or renumbering a window goes through both, so that no style stays behind
 * under an old number.
 */
#include "platform/linux/x11/WindowRegistry.h"

#include "platform/linux/Renumber.h"

namespace linuxos {

OwnWindow* WindowRegistry::Unregister(platform::WindowHandle handle) {
  auto it = windows_.find(handle);
  if (it == windows_.end()) return nullptr;
  styles_.erase(handle);
  OwnWindow* window = it->second;
  windows_.erase(it);
  return window;
}

OwnWindow* WindowRegistry::Find(platform::WindowHandle handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<OwnWindow*> WindowRegistry::OtherMappedWindows(const OwnWindow* except) const {
  std::vector<OwnWindow*> mapped;
  for (const auto& [handle, window] : windows_)
    if (window != except && window->Mapped()) mapped.push_back(window);
  return mapped;
}

void WindowRegistry::Renumber(platform::WindowHandle from, platform::WindowHandle to) {
  RenumberKey(windows_, from, to);
  RenumberKey(styles_, from, to);
}

bool WindowRegistry::InputEnabled(platform::WindowHandle handle) const {
  auto it = styles_.find(handle);
  // A handle without a styles entry counts as enabled; only a recorded WS_DISABLED bit turns input
  // off.
  return it == styles_.end() || !(it->second.style & platform::WS_DISABLED);
}

}  // namespace linuxos
