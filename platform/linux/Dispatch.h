#pragma once
// The edge between GTK's main loop and the program's handlers. An error must not unwind
// through GTK's C code; it is reported the way a message loop reports it, and the loop goes on.

#include <exception>

#include "platform/Platform.h"

namespace linuxos {

template <typename Handler>
void ReportingErrors(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    platform::Services().ShowException(e.what());
  }
}

}  // namespace linuxos
