#include "platform/posix/CreatedFiles.h"

#include <mutex>
#include <set>
#include <utility>

namespace posixfs {
namespace {

std::mutex mutex;
// Device and inode of what the path named when we created it.
std::set<std::pair<dev_t, ino_t>> created;

}  // namespace

void NoteCreatedFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return;
  const std::lock_guard lock(mutex);
  created.emplace(info.st_dev, info.st_ino);
}

bool IsCreatedFile(const struct stat& info) {
  const std::lock_guard lock(mutex);
  return created.count({info.st_dev, info.st_ino}) != 0;
}

}  // namespace posixfs
