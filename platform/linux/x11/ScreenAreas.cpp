/*
 * Asks the X server through RandR for its monitors and returns them as root-window rectangles,
 * with the default screen's full size as a fallback, so the list is never empty.
 */
#include "platform/linux/x11/ScreenAreas.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace linuxos {

std::vector<ScreenArea> ReadMonitors(Display* x) {
  std::vector<ScreenArea> areas;
  int events = 0, errors = 0, count = 0;
  if (XRRQueryExtension(x, &events, &errors)) {
    if (XRRMonitorInfo* monitors = XRRGetMonitors(x, DefaultRootWindow(x), True, &count)) {
      for (int i = 0; i < count; ++i) {
        const ScreenArea area{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        // Monitors A, B (primary) and C come out as B, A, C.
        if (monitors[i].primary)
          areas.insert(areas.begin(), area);
        else
          areas.push_back(area);
      }
      XRRFreeMonitors(monitors);
    }
  }
  if (areas.empty())
    areas.push_back(
        ScreenArea{0, 0, DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))});
  return areas;
}

}  // namespace linuxos
