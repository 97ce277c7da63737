#include "platform/linux/x11/Cursors.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>

namespace linuxos {

Cursors::~Cursors() {
  if (blank_) XFreeCursor(display_, blank_);
}

unsigned long Cursors::Blank() {
  if (!blank_) {
    // A cursor of one transparent pixel. Xlib loads the cursor themes' library for the first
    // pixmap a program makes, which is why this waits until a window needs it.
    const char empty[1] = {0};
    const Pixmap nothing = XCreateBitmapFromData(display_, DefaultRootWindow(display_), empty, 1, 1);
    XColor black{};
    blank_ = XCreatePixmapCursor(display_, nothing, nothing, &black, &black, 0, 0);
    XFreePixmap(display_, nothing);
  }
  return blank_;
}

}  // namespace linuxos
