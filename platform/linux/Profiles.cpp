/*
 * Settles which file a profile name means, then leaves reading and writing to posixfs.
 */
#include "platform/linux/Profiles.h"

#include "platform/linux/Locations.h"
#include "platform/posix/ProfileFile.h"

namespace linuxos {

namespace {
std::string PathOf(const std::string& file) {
  // Any slash keeps the name as given, even a relative "./a.ini"; a bare "a.ini" goes under the
  // Windows directory, for reads and writes alike.
  if (file.find('/') != std::string::npos) return file;
  return WindowsDirectoryPath() + "/" + file;
}
}  // namespace

std::string Profiles::GetString(const std::string& file, const std::string& section,
                                const std::string& key, const std::string& fallback) {
  return posixfs::ReadProfileString(PathOf(file), section, key, fallback);
}

bool Profiles::WriteString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) {
  return posixfs::WriteProfileString(PathOf(file), section, key, value);
}

}  // namespace linuxos
