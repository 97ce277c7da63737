#pragma once
// What window managers and other programs read about a window: its title, its taskbar state,
// and the top-level window it lies in.

#include <string>

#include "platform/linux/GrabRules.h"

struct _XDisplay;

namespace linuxos {

// A window's title (an ANSI text) for window managers and for FindWindow.
void SetWindowName(_XDisplay* x, XWindow window, const std::string& name);
// The taskbar state of a window that is not shown yet: a tool window has no taskbar button;
// `above` keeps it over the others.
void SetTaskbarState(_XDisplay* x, XWindow window, bool tool, bool above);
// The top-level X window that contains `window` (itself for a top-level), or 0.
XWindow TopLevelOf(_XDisplay* x, XWindow window);

}  // namespace linuxos
