#pragma once
// The part of a form window's own procedure that both kinds of form window share: characters,
// pointer moves, clicks on link labels, and closing.

#include "forms/Form.h"
#include "platform/Platform.h"
#include "platform/linux/WindowProcs.h"

namespace linuxos {

// Handles the message and sets its result; false when it is none of the shared ones.
bool HandleFormMessage(forms::TForm& form, WindowProcs& procs, platform::WindowHandle window,
                       platform::TMessage& message);

}  // namespace linuxos
