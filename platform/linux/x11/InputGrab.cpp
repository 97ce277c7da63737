#include "platform/linux/x11/InputGrab.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>

namespace linuxos {

namespace {
// How often a grab is tried again while another client holds the keyboard or pointer.
constexpr unsigned kGrabRetryMs = 50;
}  // namespace

InputGrab::~InputGrab() {
  if (rules_.Holder()) Release();
}

GrabOutcome InputGrab::Grab(XWindow window, bool blankCursor) {
  const bool keyboard = XGrabKeyboard(display_, window, False, GrabModeAsync, GrabModeAsync,
                                      CurrentTime) == GrabSuccess;
  const bool pointer =
      keyboard && XGrabPointer(display_, window, False,
                               ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                               GrabModeAsync, GrabModeAsync, None,
                               blankCursor ? cursors_.Blank() : None, CurrentTime) == GrabSuccess;
  if (pointer) return GrabOutcome::Held;
  // Only where nothing of ours held them before: a grab that failed to move leaves the
  // keyboard with the holder it had.
  if (!rules_.Holder()) Release();
  return keyboard ? GrabOutcome::PointerTaken : GrabOutcome::KeyboardTaken;
}

void InputGrab::Release() {
  XUngrabPointer(display_, CurrentTime);
  XUngrabKeyboard(display_, CurrentTime);
  XFlush(display_);
}

void InputGrab::RetrySoon() { retry_.After(kGrabRetryMs); }

}  // namespace linuxos
