#pragma once
// What an X error on our connection does: the rules for the whole process (end, log and go on,
// ignore, or end with the window we live in), and traps for the requests that may fail.

struct _XDisplay;  // Xlib's Display; Xlib's macros must not reach the model's headers

namespace linuxos {

// Puts our handlers in place for the connection; again after the toolkit put in its own.
void InstallXErrorHandlers(_XDisplay* ours);
// From now on X errors on our connection are ignored for the rest of the process's life.
void IgnoreXErrors();
// From now on X errors on our connection are logged and survived: the full-screen saver's
// windows are fair game for other clients, and a request on one of them that fails is no
// reason to uncover the screen.
void SurviveXErrors();
// From now on an X error on our connection means that the window we live in is gone.
void EndWithWindowOnXErrors();

// Traps X errors on a connection for the requests made while it lives. Pop() waits for the
// server's answer and returns the first error code (0 when none); without Pop() the errors are
// ignored.
class XErrorTrap {
 public:
  explicit XErrorTrap(_XDisplay* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  int Pop();
  // Records an error for the innermost trap on that connection; false when none traps it.
  static bool Record(_XDisplay* display, int code);
  // The error handler that was in place before the outermost trap.
  static void (*Outer())();

 private:
  _XDisplay* display_;
  XErrorTrap* outer_;
  void (*previous_)();  // the error handler before this trap (Xlib's handler type)
  int error_ = 0;
  bool popped_ = false;
};

}  // namespace linuxos
