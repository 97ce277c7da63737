/*
 * Ends the process through _exit, so no destructors or atexit handlers run.
 */
#include "platform/linux/EndWithWindow.h"

#include <unistd.h>

namespace linuxos {

void EndWithWindow() { _exit(0); }

}  // namespace linuxos
