#pragma once
// The character a key press gives, shared by every window of ours that reads keys.

union _XEvent;

namespace linuxos {

// The character the key gives, as the keyboard's layout and modifiers make it; 0 for keys that
// give none (Shift, arrows, function keys). Characters beyond Latin-1 arrive as '?'.
unsigned KeyCharacter(union _XEvent& keyPress);

}  // namespace linuxos
