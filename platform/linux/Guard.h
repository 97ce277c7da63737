#pragma once
// The single-instance guard: a lock on a file of the user's own, in a directory nobody else may
// write ($XDG_RUNTIME_DIR when it is such a directory, else a private one in the user's state
// tree), named after the guard and the place (the X display, and a host's window): one copy per
// place, as one per logon session elsewhere. The kernel drops the lock when the process ends,
// crash or not. Another user can neither hold it nor keep it held, so nobody else decides whether
// the user's lock starts.

#include <string>

#include "platform/Platform.h"

namespace linuxos {

class Guard final : public platform::GuardService {
 public:
  explicit Guard(std::string place) : place_(std::move(place)) {}
  Result CreateGuard(const std::string& name) override;
  void CloseGuard(std::intptr_t handle) override;

 private:
  std::string place_;
};

}  // namespace linuxos
