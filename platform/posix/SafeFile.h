#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/UniqueFd.h"

namespace posixfs {

// Opens a regular file by path without following a symbolic link in its last component and
// without blocking on a FIFO someone put in its place. Fails, with errno set, for anything
// that is not a regular file (ELOOP for a link, EISDIR for a directory, EINVAL otherwise).
UniqueFd OpenRegularFile(const std::string& path, int flags, mode_t createMode = 0);

// Reads the whole file from its start into `out`. A file of more than `limit` bytes is not read
// (errno EFBIG): in a shared directory anyone can make a file huge to stall its readers.
bool ReadWholeFile(int fd, std::string& out, std::size_t limit);

// flock() that gives up at `deadline`: a lock held forever by another user must not hang us.
// `operation` is LOCK_SH or LOCK_EX.
bool LockFile(int fd, int operation, std::chrono::steady_clock::time_point deadline);

// False once another writer has renamed a new file over `path` (or removed it) while we
// waited for the lock of the file open on `fd`.
bool StillNames(const std::string& path, int fd);

// EACCES and EPERM: the file system refused on permissions, another way may still work.
bool IsPermissionError(int error);

struct FileOwner {
  uid_t uid;
  gid_t gid;
};

// A complete copy of the new content in a temporary file beside the target, flushed to disk,
// that takes the target's place in one rename. Until then readers see only the old file; if
// it is never committed the temporary disappears with this object.
class ReplacementFile {
 public:
  // Nullopt with errno set when the temporary cannot be made as asked.
  static std::optional<ReplacementFile> Write(const std::string& target, std::string_view bytes,
                                              mode_t mode, std::optional<FileOwner> owner);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile();

  // Renames the temporary over the target; errno set on failure.
  bool Commit();

 private:
  ReplacementFile(std::string target, std::string temporary);
  std::string target_;
  std::string temporary_;  // empty once committed
};

// Overwrites the file open on `fd`, whose content is `oldBytes`, with `newBytes`. For a file
// that may not be replaced by a new one (another user's file in a shared directory). The growth
// is reserved before the first byte is overwritten, so a full disk leaves the old content; on a
// later failure the old content is written back.
bool RewriteInPlace(int fd, std::string_view oldBytes, std::string_view newBytes);

// mkdir -p: creates the missing directories of `dir` with `mode`; true when `dir` is a directory.
bool MakeDirectories(const std::string& dir, mode_t mode);

// The directory part of a path, "." for a bare name.
std::string DirectoryOf(const std::string& path);

}  // namespace posixfs
