#pragma once
// The per-user registry in one file in the regedit text format, with the administrator's values
// and the system's defaults in files of the same format in the system's configuration trees.

#include <set>
#include <string>

#include "platform/Platform.h"
#include "platform/posix/RegistryFile.h"

namespace linuxos {

struct SystemFile;

class Registry final : public platform::RegistryService {
 public:
  Registry();
  void CreateKey(const std::string& key) override;
  // The machine's policy is the mandatory file, the system default the defaults file, each the
  // one in the first configuration tree that has it; a policy for one user is not kept here.
  platform::RegReading ReadValue(platform::RegLayer layer, const std::string& key,
                                 const std::string& name) override;
  void SetString(const std::string& key, const std::string& name,
                 const std::string& text) override;

 private:
  posixfs::Lookup ReadSystemFile(const SystemFile& file, const std::string& key,
                                 const std::string& name);

  posixfs::RegistryFile file_;
  std::set<std::string> reported_;  // system files whose trouble has been logged
};

}  // namespace linuxos
