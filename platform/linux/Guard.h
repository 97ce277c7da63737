#pragma once
// The single-instance guard: a listening Unix socket in the abstract namespace, named after
// the guard and the user. The kernel frees the name when the process ends, crash or not.

#include "platform/Platform.h"

namespace linuxos {

class Guard final : public platform::GuardService {
 public:
  ~Guard() override;
  Result CreateGuard(const std::string& name) override;
  void CloseGuard(std::intptr_t handle) override;

 private:
  unsigned acceptSource_ = 0;
};

}  // namespace linuxos
