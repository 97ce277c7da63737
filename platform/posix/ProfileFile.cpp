#include "platform/posix/ProfileFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/AsciiText.h"
#include "platform/posix/CreatedFiles.h"
#include "platform/posix/ProfileText.h"
#include "platform/posix/SafeFile.h"

namespace posixfs {
namespace {

using Clock = std::chrono::steady_clock;

// Replaces the locked file open on `fd` with a new one when the new file can keep the old one's
// owner; otherwise (another user's file, a directory we may not create files in) rewrites it in
// place, which the lock keeps whole for every reader and writer that takes it.
bool StoreLocked(const std::string& path, int fd, std::string_view section, std::string_view key,
                 std::string_view value) {
  std::string old;
  struct stat info {};
  if (!ReadWholeFile(fd, old, kProfileSizeLimit) || ::fstat(fd, &info) != 0) return false;
  const std::string updated = WithProfileKey(old, section, key, value);

  const uid_t self = ::geteuid();
  if (self == 0 || info.st_uid == self) {
    auto replacement =
        ReplacementFile::Write(path, updated, info.st_mode & 07777, FileOwner{info.st_uid, info.st_gid});
    if (replacement && replacement->Commit()) return true;
    if (!IsPermissionError(errno)) return false;
  }
  return RewriteInPlace(fd, old, updated);
}

}  // namespace

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback) {
  UniqueFd fd = OpenRegularFile(path, O_RDONLY);
  if (!fd) return ProfileFallback(fallback);
  // Waits out a writer that rewrites the file in place; should the lock never come, a read
  // that might see a partial rewrite still beats hanging.
  (void)LockFile(fd.get(), LOCK_SH, Clock::now() + kProfileLockWait);
  std::string text;
  if (!ReadWholeFile(fd.get(), text, kProfileSizeLimit)) return ProfileFallback(fallback);
  const ProfileLocation where = LocateProfileKey(text, section, key);
  return where.keyFound ? ProfileValue(where.value) : ProfileFallback(fallback);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, std::chrono::milliseconds lockWait) {
  if (!FitsOnOneLine(section) || !FitsOnOneLine(key) || !FitsOnOneLine(value)) return false;
  const auto deadline = Clock::now() + lockWait;
  for (;;) {
    bool created = false;
    UniqueFd fd = OpenRegularFile(path, O_RDWR);
    if (!fd && errno == ENOENT) {
      // An empty file made with O_EXCL gives us something to lock; it becomes the file.
      fd = OpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL, 0666);
      if (!fd && errno == EEXIST && Clock::now() < deadline) continue;  // another writer made it first
      created = static_cast<bool>(fd);
    }
    if (!fd) return false;
    if (!LockFile(fd.get(), LOCK_EX, deadline)) return false;
    // The writer we waited for may have renamed its new file over the one we locked.
    if (!StillNames(path, fd.get())) {
      if (Clock::now() >= deadline) return false;
      continue;
    }
    // A write puts a new file in the old one's place: one we made stays ours.
    struct stat locked {};
    const bool ours = created || (::fstat(fd.get(), &locked) == 0 && IsCreatedFile(locked));
    if (StoreLocked(path, fd.get(), section, key, value)) {
      if (ours) NoteCreatedFile(path);
      return true;
    }
    // Nobody else could have written the empty file we made: leave no trace of it.
    if (created) ::unlink(path.c_str());
    return false;
  }
}

}  // namespace posixfs
