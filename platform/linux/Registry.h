#pragma once
// The per-user registry in one file in the regedit text format.

#include "platform/Platform.h"
#include "platform/posix/RegistryFile.h"

namespace linuxos {

class Registry final : public platform::RegistryService {
 public:
  Registry();
  bool KeyExists(const std::string& key) override;
  void CreateKey(const std::string& key) override;
  std::optional<platform::RegValue> QueryValue(const std::string& key,
                                               const std::string& name) override;
  void SetString(const std::string& key, const std::string& name,
                 const std::string& text) override;
  // QueryValue that tells a missing value from a file that cannot be read.
  posixfs::Lookup Read(const std::string& key, const std::string& name) const;

 private:
  posixfs::RegistryFile file_;
};

}  // namespace linuxos
