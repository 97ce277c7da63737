/*
 * Answers path questions through POSIX calls: where the executable lies, and which directory entry
 * first matches a wildcard. Failures come back as an empty string or nullopt, not as exceptions.
 */
#include "platform/linux/Files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "platform/linux/Locations.h"

namespace linuxos {

namespace {
// unique_ptr calls this only for a non-null pointer, so a failed opendir never reaches closedir.
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

bool IsDirectory(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as a directory.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

std::string Files::ModuleFileName() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path without saying so; a completely filled buffer is therefore treated
  // as a failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::optional<std::string> Files::WindowsDirectory() { return WindowsDirectoryPath(); }

std::optional<platform::DirEntry> Files::FindFirst(const std::string& pattern) {
  const std::size_t slash = pattern.rfind('/');
  // Only the last component may hold wildcards: "/usr/lo*" lists "/usr" for "lo*", "/us*" lists
  // "/", and "lo*" lists the current directory.
  const std::string directory =
      slash == std::string::npos ? "." : slash == 0 ? "/" : pattern.substr(0, slash);
  const std::string component = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (component.empty()) return std::nullopt;
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  std::unique_ptr<DIR, DirCloser> listing(opendir(directory.c_str()));
  if (!listing) return std::nullopt;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;  // not names a path can be expanded to
    // No FNM_PERIOD: hidden entries match like any other.
    if (fnmatch(component.c_str(), name.c_str(), 0) == 0)
      return platform::DirEntry{name, IsDirectory(prefix + name)};
  }
  // The first match comes in readdir's order, which is not sorted.
  return std::nullopt;
}

}  // namespace linuxos
