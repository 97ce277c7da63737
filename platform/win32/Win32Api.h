#pragma once
// <windows.h> as this layer includes it. The platform interface names its operations after the
// calls they stand for, and <windows.h> makes some of those names macros (MessageBox →
// MessageBoxA) and its constants too (SW_HIDE): the interface is declared before the system
// headers, and the macros that would rename its members are dropped after them.

#include "platform/Platform.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#undef MessageBox
#undef ShellExecute
#undef GetWindowLong
#undef SetWindowLong
#undef CallWindowProc
