#pragma once
// The administrator test and the access step on shared files, in POSIX terms.

#include "platform/Platform.h"

namespace linuxos {

class Security final : public platform::SecurityService {
 public:
  // Effective user root, or a member of sudo, wheel or admin.
  bool CheckIsAdmin() override;
  // Read and write for everyone (mode 0666) on a regular file we own; a symbolic link is
  // never followed.
  bool ResetFileAccess(const std::string& path) override;
};

}  // namespace linuxos
