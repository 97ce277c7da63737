#include "platform/posix/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace posixfs {
namespace {

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

// Keeps errno across clean-up calls, so the caller sees why the operation failed.
class ErrnoKeeper {
 public:
  ErrnoKeeper() : saved_(errno) {}
  ~ErrnoKeeper() { errno = saved_; }
  ErrnoKeeper(const ErrnoKeeper&) = delete;
  ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

 private:
  int saved_;
};

}  // namespace

UniqueFd OpenRegularFile(const std::string& path, int flags, mode_t createMode) {
  UniqueFd fd(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, createMode));
  if (!fd) return fd;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return UniqueFd();
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return UniqueFd();
  }
  return fd;
}

bool ReadWholeFile(int fd, std::string& out, std::size_t limit) {
  out.clear();
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  if (static_cast<std::uintmax_t>(info.st_size) > limit) {
    errno = EFBIG;
    return false;
  }
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    // The file may grow while it is read.
    if (out.size() + static_cast<std::size_t>(n) > limit) {
      out.clear();
      errno = EFBIG;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

bool LockFile(int fd, int operation, std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // A writer holds the lock for a few milliseconds at most; poll briefly at first.
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
}

bool StillNames(const std::string& path, int fd) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

namespace {

// ".<name>.<suffix>" beside the target: a dot name keeps the temporary out of plain listings.
std::string TemporaryName(const std::string& target, std::string_view suffix) {
  const std::size_t slash = target.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, nameAt) + "." + target.substr(nameAt) + "." + std::string(suffix);
}

// A file for the new content that has no name yet, in the target's directory (so the rename
// stays on one file system): a process killed while it writes leaves nothing behind.
UniqueFd OpenUnnamed(const std::string& directory) {
  return UniqueFd(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

// The process number in a temporary name ".<name>.<pid>-<n>" of `target`, or 0.
pid_t WriterOf(const std::string& entry, const std::string& prefix) {
  if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string rest = entry.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == rest.size()) return 0;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// Removes the named temporaries of `target` that a writer of ours left when it was killed
// between naming and renaming: ours, and their process gone. Once per target and process, and
// only so far into the directory: a shared directory may hold anything.
void RemoveStaleTemporaries(const std::string& target) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    const std::lock_guard lock(mutex);
    if (!swept.insert(target).second) return;
  }
  const std::string directory = DirectoryOf(target);
  const std::size_t slash = target.rfind('/');
  const std::string prefix = "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  std::unique_ptr<DIR, decltype(&::closedir)> dir(::opendir(directory.c_str()), &::closedir);
  if (!dir) return;
  const uid_t self = ::geteuid();
  int looked = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (++looked > 4096) return;
    const pid_t writer = WriterOf(entry->d_name, prefix);
    if (writer <= 0 || (::kill(writer, 0) == 0 || errno != ESRCH)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == self) {
      ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
  }
}

// Gives the unnamed file open on `fd` a fresh dot name beside `target`: only from here to the
// rename that follows does a name exist that a crash could leave behind (the next writer
// removes it).
bool LinkUnnamed(int fd, const std::string& target, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Unique within this process; a name left by a dead process that had our number is skipped.
    name = TemporaryName(target, std::to_string(::getpid()) + "-" + std::to_string(++counter));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::optional<ReplacementFile> ReplacementFile::Write(const std::string& target, std::string_view bytes,
                                                      mode_t mode, std::optional<FileOwner> owner) {
  UniqueFd fd = OpenUnnamed(DirectoryOf(target));
  std::string temporary;
  if (!fd) {
    // A file system without unnamed files: a named temporary from the start. mkostemp makes it
    // with O_EXCL, so a name planted by someone else in a shared directory is never opened.
    temporary = TemporaryName(target, "XXXXXX");
    fd = UniqueFd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return std::nullopt;
  }
  ReplacementFile file(target, temporary);

  if (!WriteAllAt(fd.get(), bytes, 0)) return std::nullopt;
  if (owner) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::nullopt;
    // Ownership first: a later fchown would clear set-id bits that fchmod restored.
    if ((info.st_uid != owner->uid || info.st_gid != owner->gid) &&
        ::fchown(fd.get(), owner->uid, owner->gid) != 0) {
      return std::nullopt;
    }
  }
  if (::fchmod(fd.get(), mode) != 0) return std::nullopt;
  // Flushed before the rename, so a crash leaves the old file or the whole new one.
  if (::fdatasync(fd.get()) != 0) return std::nullopt;
  if (file.temporary_.empty()) {
    RemoveStaleTemporaries(target);
    if (!LinkUnnamed(fd.get(), target, file.temporary_)) return std::nullopt;
  }
  return file;
}

ReplacementFile::ReplacementFile(std::string target, std::string temporary)
    : target_(std::move(target)), temporary_(std::move(temporary)) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, std::string())) {}

ReplacementFile::~ReplacementFile() {
  if (temporary_.empty()) return;
  ErrnoKeeper keep;
  ::unlink(temporary_.c_str());
}

bool ReplacementFile::Commit() {
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

bool RewriteInPlace(int fd, std::string_view oldBytes, std::string_view newBytes) {
  const auto oldSize = static_cast<off_t>(oldBytes.size());
  const auto newSize = static_cast<off_t>(newBytes.size());
  if (newSize > oldSize) {
    const int error = ::posix_fallocate(fd, oldSize, newSize - oldSize);
    if (error != 0) {
      (void)::ftruncate(fd, oldSize);
      errno = error;
      return false;
    }
  }
  if (WriteAllAt(fd, newBytes, 0) && ::ftruncate(fd, newSize) == 0 && ::fdatasync(fd) == 0) return true;
  ErrnoKeeper keep;
  if (WriteAllAt(fd, oldBytes, 0)) (void)::ftruncate(fd, oldSize);
  return false;
}

bool MakeDirectories(const std::string& dir, mode_t mode) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  for (std::size_t end = dir.find('/', 1); end != std::string::npos; end = dir.find('/', end + 1)) {
    const std::string part = dir.substr(0, end);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return false;
  if (::stat(dir.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace posixfs
