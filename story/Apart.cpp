/*
 * Starts the work on a detached thread, which nothing can join.
 */
#include "story/Apart.h"

#include <thread>

namespace story {

void RunApart(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace story
