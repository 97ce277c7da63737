#pragma once
// Areas of the screen in root-window pixels, and the monitors the X server lists.

#include <vector>

struct _XDisplay;

namespace linuxos {

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The monitors, the primary one first; the whole screen where the server lists none.
std::vector<ScreenArea> ReadMonitors(_XDisplay* x);

}  // namespace linuxos
