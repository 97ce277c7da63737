/*
 * Writes a window's title and taskbar state as X properties, and climbs the window tree to find
 * the top-level window around a given one.
 */
#include "platform/linux/x11/WindowProperties.h"

#include <vector>

#include "platform/linux/Fonts.h"
#include "platform/linux/x11/XErrors.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace linuxos {

void SetWindowName(Display* x, XWindow window, const std::string& name) {
  const std::string utf8 = DisplayText(name);
  XChangeProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False),
                  XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  // WM_NAME gets the bytes as they came, beside the converted text in _NET_WM_NAME.
  XStoreName(x, window, name.c_str());
}

void SetTaskbarState(Display* x, XWindow window, bool tool, bool above) {
  std::vector<Atom> state;
  if (tool) {
    state.push_back(XInternAtom(x, "_NET_WM_STATE_SKIP_TASKBAR", False));
    state.push_back(XInternAtom(x, "_NET_WM_STATE_SKIP_PAGER", False));
  }
  if (above) state.push_back(XInternAtom(x, "_NET_WM_STATE_ABOVE", False));
  // Format 32 makes Xlib read an array of longs, which Atom matches even where a long has 64 bits.
  // With both flags false, an empty list replaces the earlier state.
  XChangeProperty(x, window, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(state.data()),
                  static_cast<int>(state.size()));
}

XWindow TopLevelOf(Display* x, XWindow window) {
  XErrorTrap trap(x);
  Window current = window;
  // For W inside F inside the root, the first round moves up to F and the second returns F. The
  // root itself has parent 0 and is returned; a failed query gives 0.
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, current, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

}  // namespace linuxos
