#pragma once
// The executable's path, the Windows directory and directory searches, in POSIX form.

#include "platform/Platform.h"

namespace linuxos {

class Files final : public platform::FileSystemService {
 public:
  std::string ModuleFileName() override;
  // The configured directory whether or not it exists, as Windows reports its directory: a
  // missing one makes the path expansion fail, and the register then records the failure.
  std::optional<std::string> WindowsDirectory() override;
  std::optional<platform::DirEntry> FindFirst(const std::string& pattern) override;
  char PathSeparator() override { return '/'; }
};

}  // namespace linuxos
