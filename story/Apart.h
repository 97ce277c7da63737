#pragma once
// Work that may hang (a file on a network folder that never answers) runs on a thread of its
// own that nobody ever waits for: ending the saver does not join it. Such work keeps what it
// touches in the state it shares with its caller, never in anything the program tears down.

#include <functional>

namespace story {

void RunApart(std::function<void()> work);

}  // namespace story
