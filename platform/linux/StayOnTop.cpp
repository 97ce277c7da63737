/*
 * Maps each kept window to a callback that raises it: Covered runs one, PromptClosed runs them
 * all, and both do nothing while a prompt is up.
 */
#include "platform/linux/StayOnTop.h"

#include "platform/linux/Renumber.h"

namespace linuxos {

void StayOnTop::Keep(XWindow window, std::function<void()> raise) {
  raises_[window] = std::move(raise);
}

void StayOnTop::Stop(XWindow window) { raises_.erase(window); }

void StayOnTop::Renumber(XWindow from, XWindow to) { RenumberKey(raises_, from, to); }

void StayOnTop::Covered(XWindow window) {
  if (rules_.PromptUp()) return;
  auto it = raises_.find(window);
  if (it == raises_.end()) return;
  const auto raise = it->second;  // a copy: raising may stop the keeping
  raise();
}

void StayOnTop::PromptClosed() {
  if (rules_.PromptUp()) return;
  // A copy, since a callback may change raises_ during the loop.
  const auto raises = raises_;
  for (const auto& [window, raise] : raises) raise();
}

}  // namespace linuxos
