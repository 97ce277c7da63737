#include "platform/linux/x11/Keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace linuxos {

unsigned KeyCharacter(XEvent& keyPress) {
  char text[8] = {};
  KeySym keysym = NoSymbol;
  const int length = XLookupString(&keyPress.xkey, text, sizeof text, &keysym, nullptr);
  if (length == 1) return static_cast<unsigned char>(text[0]);
  const bool unicode = keysym >= 0x1000100 && keysym <= 0x110FFFF;
  // Keysyms of other scripts (Latin-2 to Armenian) name characters too.
  const bool otherScript = keysym >= 0x1A1 && keysym <= 0x14FF;
  return unicode || otherScript ? '?' : 0;
}

}  // namespace linuxos
