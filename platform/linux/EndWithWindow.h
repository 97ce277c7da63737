#pragma once

namespace linuxos {

// The window this process shows itself in (a preview's parent, a host's window) is gone, or X
// reported an error on it: there is nothing left to show. The run ends now, with status 0, even
// in the middle of a wipe, as quietly as a run that was never seen: the form is not closed, so
// nothing of the user's settings is written back, and what the process holds (the single-
// instance guard, its windows, a grab) the kernel and the X server free with it.
[[noreturn]] void EndWithWindow();

}  // namespace linuxos
