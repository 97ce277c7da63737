#include "platform/posix/FileGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/posix/SafeFile.h"
#include "platform/posix/UniqueFd.h"

namespace posixos {

namespace {
// Handles are descriptors plus one: 0 stays free to mean "no guard".
std::intptr_t HandleOf(int fd) { return fd + 1; }
int FdOf(std::intptr_t handle) { return static_cast<int>(handle - 1); }

// A directory of ours that nobody else may write into, so nobody else can put or swap a file
// there. Opened without following a link, and checked on what was opened.
posixfs::UniqueFd PrivateDirectory(const std::string& path) {
  posixfs::UniqueFd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!dir || fstat(dir.get(), &info) != 0 || info.st_uid != geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return {};
  return dir;
}

posixfs::UniqueFd GuardDirectory(const std::string& runtime, const std::string& state) {
  if (!runtime.empty())
    if (auto dir = PrivateDirectory(runtime)) return dir;
  const std::string own = state + "/orvane/guards";
  if (!posixfs::MakeDirectories(own, 0700)) return {};
  return PrivateDirectory(own);
}

// Letters, digits, "." and "_" stand for themselves, every other byte as %XX: distinct guards
// and places never share a file, and no name climbs out of the directory.
std::string FileNamePart(const std::string& text) {
  std::string part;
  for (const unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '_') {
      part += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      part += escaped;
    }
  }
  return part;
}

bool Lock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}
}  // namespace

// Open-file-description locks, not flock: one holder's write lock turns into a read lock in a
// single step, so exactly one of two copies starting together finds the guard new. Every holder
// keeps a read lock, so the guard exists while any of them still holds it, as a named object of
// the system does.
platform::GuardService::Result FileGuard::CreateGuard(const std::string& name) {
  const posixfs::UniqueFd dir = GuardDirectory(runtimeDirectory_, stateDirectory_);
  if (!dir) return {};
  const std::string file = "orvane-guard-" + FileNamePart(name) + "-" + FileNamePart(place_);
  posixfs::UniqueFd fd(
      openat(dir.get(), file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  struct stat info {};
  if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0)
    return {};
  if (Lock(fd.get(), F_WRLCK)) {
    Lock(fd.get(), F_RDLCK);  // should this fail, the write lock we keep holds the guard as well
    return Result{HandleOf(fd.release()), false};
  }
  if (errno != EAGAIN && errno != EACCES) return {};
  // Held by another copy. This one fails only in that copy's moment of creation: held all the same.
  Lock(fd.get(), F_RDLCK);
  return Result{HandleOf(fd.release()), true};
}

void FileGuard::CloseGuard(std::intptr_t handle) {
  if (handle > 0) close(FdOf(handle));
}

}  // namespace posixos
