// Runs a profile batch (see ProfileBatch.h) from standard input against our own profile engine.
#include <iostream>

#include "ProfileBatch.h"
#include "platform/posix/ProfileFile.h"

int main() {
  const ProfileEngine engine{
      [](const std::string& file, const std::string& section, const std::string& key,
         const std::string& fallback) {
        return posixfs::ReadProfileString(file, section, key, fallback);
      },
      [](const std::string& file, const std::string& section, const std::string& key,
         const std::string& value) {
        return posixfs::WriteProfileString(file, section, key, value);
      },
  };
  return RunProfileBatch(std::cin, std::cout, engine);
}
