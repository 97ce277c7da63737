#include "platform/linux/Security.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix/CreatedFiles.h"
#include "platform/posix/UniqueFd.h"

namespace linuxos {

bool Security::CheckIsAdmin() {
  if (geteuid() == 0) return true;
  const int count = getgroups(0, nullptr);
  if (count < 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count) + 1);
  const int filled = getgroups(count, groups.data());
  if (filled < 0) return false;
  groups.resize(static_cast<std::size_t>(filled));
  groups.push_back(getegid());
  for (const char* name : {"sudo", "wheel", "admin"})
    if (const group* entry = getgrnam(name))
      if (std::find(groups.begin(), groups.end(), entry->gr_gid) != groups.end()) return true;
  return false;
}

bool Security::ResetFileAccess(const std::string& path) {
  if (path.empty()) return false;
  // O_PATH: no read or write permission needed to name the file; O_NOFOLLOW: a link planted
  // in a shared directory is not followed to someone else's file.
  posixfs::UniqueFd fd(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return false;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      !posixfs::IsCreatedFile(info))
    return false;
  // fchmod does not take an O_PATH descriptor; its /proc link names exactly the file opened.
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  return chmod(self.c_str(), 0666) == 0;
}

}  // namespace linuxos
