#include "platform/linux/x11/XErrors.h"

#include <cstdlib>
#include <string>

#include "platform/linux/EndWithWindow.h"
#include "platform/linux/Log.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>

namespace linuxos {

namespace {
XErrorTrap* innermostTrap = nullptr;
bool ignoringXErrors = false;
bool survivingXErrors = false;
bool endingWithWindow = false;
Display* ourDisplay = nullptr;
// The toolkit's own handler, for the errors of its connection: Xlib has one handler for all.
XErrorHandler toolkitErrors = nullptr;

// Without a trap an X error ends the program, as Xlib's own handler does, unless errors are
// ignored for good (a preview whose parent may vanish at any moment). A hosted saver's only
// business on the display is the window it was lent, and a host may die without a word: its
// windows vanish and every request on them fails, which is the end of the run. The full-screen
// saver outlives whatever another client does to its windows: drawing into one that was
// destroyed under it is no reason to uncover the screen.
int BaseHandler(Display* display, XErrorEvent* error) {
  if (display != ourDisplay && toolkitErrors) return toolkitErrors(display, error);
  if (endingWithWindow) EndWithWindow();
  if (ignoringXErrors) return 0;
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  LogError(std::string("X error: ") + text + " (request " + std::to_string(error->request_code) +
           ")");
  if (!survivingXErrors) std::exit(1);
  return 0;
}

// The server went away (it ended, or the connection broke): Xlib cannot go on after this.
int LostHandler(Display* display) {
  LogError(std::string("lost the connection to the X display ") + DisplayString(display));
  std::exit(1);
}

int TrapHandler(Display* display, XErrorEvent* error) {
  if (XErrorTrap::Record(display, error->error_code)) return 0;
  // Another connection's error (the toolkit's): whoever handled errors before our traps.
  auto outer = reinterpret_cast<XErrorHandler>(XErrorTrap::Outer());
  return outer ? outer(display, error) : BaseHandler(display, error);
}
}  // namespace

void InstallXErrorHandlers(Display* ours) {
  const bool again = ourDisplay != nullptr;
  ourDisplay = ours;
  // Put in again once a toolkit put in handlers of its own, for every connection: ours come
  // back, so that our errors keep our rules and a lost display is said where the user looks,
  // and the toolkit's handle the errors of its own connection.
  const XErrorHandler previous = XSetErrorHandler(innermostTrap ? &TrapHandler : &BaseHandler);
  if (again) toolkitErrors = previous == &BaseHandler || previous == &TrapHandler ? nullptr : previous;
  XSetIOErrorHandler(&LostHandler);
}

void IgnoreXErrors() { ignoringXErrors = true; }

void SurviveXErrors() { survivingXErrors = true; }

void EndWithWindowOnXErrors() { endingWithWindow = true; }

bool XErrorTrap::Record(Display* display, int code) {
  for (XErrorTrap* trap = innermostTrap; trap; trap = trap->outer_)
    if (trap->display_ == display) {
      if (!trap->error_) trap->error_ = code;
      return true;
    }
  return false;
}

void (*XErrorTrap::Outer())() {
  XErrorTrap* outermost = innermostTrap;
  while (outermost && outermost->outer_) outermost = outermost->outer_;
  return outermost ? outermost->previous_ : nullptr;
}

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), outer_(innermostTrap), previous_(nullptr) {
  // Errors of requests made before the trap belong to whoever made them.
  XSync(display_, False);
  previous_ = reinterpret_cast<void (*)()>(XSetErrorHandler(&TrapHandler));
  innermostTrap = this;
}

XErrorTrap::~XErrorTrap() { Pop(); }

int XErrorTrap::Pop() {
  if (popped_) return error_;
  popped_ = true;
  XSync(display_, False);
  innermostTrap = outer_;
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
  return error_;
}

}  // namespace linuxos
