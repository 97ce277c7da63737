#pragma once
// The keyboard and pointer grab on our connection, taken and let go as the grab rules decide.

#include "platform/linux/GrabRules.h"
#include "platform/linux/LaterCall.h"
#include "platform/linux/x11/Cursors.h"

struct _XDisplay;

namespace linuxos {

// What a grab found: both ours, or the device another client holds.
enum class GrabOutcome { Held, KeyboardTaken, PointerTaken };

class InputGrab final : public InputDevices {
 public:
  InputGrab(_XDisplay* display, Cursors& cursors) : display_(display), cursors_(cursors) {}
  ~InputGrab() override;
  InputGrab(const InputGrab&) = delete;
  InputGrab& operator=(const InputGrab&) = delete;

  GrabRules& Rules() { return rules_; }
  const GrabRules& Rules() const { return rules_; }
  // Grabs the keyboard and the pointer for one of our windows. A grab our connection already
  // holds moves to the new window at once.
  GrabOutcome Grab(XWindow window, bool blankCursor);

  // InputDevices
  void Release() override;
  void RetrySoon() override;

 private:
  _XDisplay* display_;
  Cursors& cursors_;
  GrabRules rules_{*this};
  LaterCall retry_{G_PRIORITY_DEFAULT, [this] { rules_.Update(); }};
};

}  // namespace linuxos
