#pragma once
// Profile (INI) files; a bare file name lies in the Windows directory.

#include "platform/Platform.h"

namespace linuxos {

class Profiles final : public platform::ProfileService {
 public:
  std::string GetString(const std::string& file, const std::string& section,
                        const std::string& key, const std::string& fallback) override;
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;
};

}  // namespace linuxos
