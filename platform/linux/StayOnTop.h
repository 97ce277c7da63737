#pragma once
// Our windows that stay over everything but our own prompts (the saver's form, the monitors'
// covers), as plain rules: one raises itself when something covers it, unless a prompt of ours is
// up; when the last prompt has closed they all rise, over whatever was mapped while it was up.

#include <functional>
#include <map>

#include "platform/linux/GrabRules.h"

namespace linuxos {

class StayOnTop {
 public:
  explicit StayOnTop(const GrabRules& rules) : rules_(rules) {}

  void Keep(XWindow window, std::function<void()> raise);
  void Stop(XWindow window);
  // The window came back under a new number.
  void Renumber(XWindow from, XWindow to);
  // Something was mapped or raised over the window.
  void Covered(XWindow window);
  // A prompt has closed (there may be another one still up).
  void PromptClosed();

 private:
  const GrabRules& rules_;
  std::map<XWindow, std::function<void()>> raises_;
};

}  // namespace linuxos
