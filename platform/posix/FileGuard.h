#pragma once
// The single-instance guard: a lock on a file of the user's own, in a directory nobody else may
// write (the runtime directory when it is such a directory, else a private one in the user's
// state tree), named after the guard and the place (the X display, and a host's window): one copy
// per place, as one per logon session elsewhere. The kernel drops the lock when the process ends,
// crash or not. Another user can neither hold it nor keep it held, so nobody else decides whether
// the user's lock starts.

#include <string>

#include "platform/Platform.h"

namespace posixos {

class FileGuard final : public platform::GuardService {
 public:
  // `runtimeDirectory` may be empty (none); `stateDirectory` is the user's state tree, where
  // "orvane/guards" is made when the runtime directory will not do.
  FileGuard(std::string place, std::string runtimeDirectory, std::string stateDirectory)
      : place_(std::move(place)),
        runtimeDirectory_(std::move(runtimeDirectory)),
        stateDirectory_(std::move(stateDirectory)) {}
  // A guard that cannot be made or locked is no guard: handle 0, and the copy runs.
  Result CreateGuard(const std::string& name) override;
  void CloseGuard(std::intptr_t handle) override;

 private:
  std::string place_;
  std::string runtimeDirectory_;
  std::string stateDirectory_;
};

}  // namespace posixos
