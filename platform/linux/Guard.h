#pragma once
// The single-instance guard: a listening Unix socket in the abstract namespace, named after
// the guard, the user and the place (the X display, and a host's window): one copy per place,
// as one per logon session elsewhere. The kernel frees the name when the process ends, crash
// or not.

#include <string>

#include "platform/Platform.h"

namespace linuxos {

class Guard final : public platform::GuardService {
 public:
  explicit Guard(std::string place) : place_(std::move(place)) {}
  ~Guard() override;
  Result CreateGuard(const std::string& name) override;
  void CloseGuard(std::intptr_t handle) override;

 private:
  std::string place_;
  unsigned acceptSource_ = 0;
};

}  // namespace linuxos
