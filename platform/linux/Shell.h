#pragma once
// The desktop shell's "open": xdg-open, started without a shell.

#include "platform/Platform.h"

namespace linuxos {

class Shell final : public platform::ShellService {
 public:
  // 42 when xdg-open was started, 2 when it is not installed, 31 for any other failure (the
  // values Windows gives for success, a missing file and no association). xdg-open takes one
  // argument: parameters are not passed on.
  std::intptr_t ShellExecute(platform::WindowHandle owner, const std::string& verb,
                             const std::string& file, const std::string& parameters,
                             const std::string& directory, int show) override;
};

}  // namespace linuxos
