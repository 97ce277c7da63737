#include "platform/posix/RegistryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/posix/AsciiText.h"
#include "platform/posix/SafeFile.h"

namespace posixfs {
namespace {

// The file is the user's own: only the user's processes compete for the lock, and they hold
// it for milliseconds. A write waits a moment for it, never long: the speed is written as the
// saver closes, and a lock someone keeps must not hold the screen.
constexpr std::chrono::milliseconds kWriteLockWait{300};
// No registry file of ours comes near this; a larger file is unusable, not parsed.
constexpr std::size_t kSizeLimit = 4 << 20;

bool IsInside(const std::string& path, std::string_view directory) {
  if (directory == "/") return true;
  return path.size() > directory.size() && path.starts_with(directory) && path[directory.size()] == '/';
}

// Where the registry lives: `path` itself, or the file a symbolic link there leads to when that
// is a regular file of the user's inside `linkRoot` (dotfile managers keep such links). Nullopt
// for any other link, which is neither read through nor replaced: one planted towards a file
// elsewhere (a system file, for root) never gets it overwritten, and one into a volume that went
// away is still there when the volume comes back.
std::optional<std::string> HoldingFile(const std::string& path, const std::string& linkRoot) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return path;
  using Resolved = std::unique_ptr<char, decltype(&std::free)>;
  const Resolved target(::realpath(path.c_str(), nullptr), &std::free);
  const Resolved root(::realpath(linkRoot.c_str(), nullptr), &std::free);
  const uid_t self = ::geteuid();
  struct stat file {};
  if (entry.st_uid == self && target && root && IsInside(target.get(), root.get()) &&
      ::lstat(target.get(), &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == self) {
    return std::string(target.get());
  }
  errno = ELOOP;
  return std::nullopt;
}

// Moves an unusable file out of the way as "<file>.bak", or ".bak.1", ".bak.2" ... when earlier
// backups exist: a backup is never overwritten.
bool KeepAsBackup(const std::string& path) {
  for (int n = 0; n < 1000; ++n) {
    const std::string backup = path + ".bak" + (n == 0 ? std::string() : "." + std::to_string(n));
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename without replacing: a new link fails on an existing name.
    if (::link(path.c_str(), backup.c_str()) == 0) return ::unlink(path.c_str()) == 0;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool IsValidKey(std::string_view key) {
  if (key.empty()) return true;
  if (!FitsOnOneLine(key) || key.front() == '\\' || key.back() == '\\') return false;
  return key.find("\\\\") == std::string_view::npos;
}

enum class FileState { Missing, Registry, Unusable };

struct Current {
  FileState state = FileState::Missing;
  RegistryDocument document;
  mode_t mode = 0600;
};

Current ReadCurrent(const std::optional<std::string>& holding) {
  Current current;
  if (!holding) {
    current.state = FileState::Unusable;
    return current;
  }
  const std::string& path = *holding;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    // A directory on the way that is a file leaves no place for one: missing too.
    if (errno != ENOENT && errno != ENOTDIR) current.state = FileState::Unusable;
    return current;
  }
  current.state = FileState::Unusable;
  UniqueFd fd = OpenRegularFile(path, O_RDONLY);
  std::string text;
  if (!fd || !ReadWholeFile(fd.get(), text, kSizeLimit)) return current;
  if (!text.empty()) {
    std::optional<RegistryDocument> parsed = RegistryDocument::Parse(text);
    if (!parsed) return current;
    current.document = std::move(*parsed);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0) current.mode = info.st_mode & 07777;
  current.state = FileState::Registry;
  return current;
}

Lookup LookUp(const Current& current, std::string_view key, std::string_view name) {
  if (current.state == FileState::Unusable) return {Lookup::Status::Unreadable, {}};
  std::optional<RegValue> value;
  if (IsValidKey(key)) value = current.document.Query(key, name);
  if (!value) return {Lookup::Status::Absent, {}};
  return {Lookup::Status::Found, std::move(*value)};
}

enum class Outcome { Done, Busy, Failed };

// Runs `edit` on the file's current content inside the lock, which it waits for until
// `lockDeadline`; `edit` says whether it changed anything.
template <typename Edit>
Outcome Change(const std::string& linkOrPath, const std::string& linkRoot,
               std::chrono::steady_clock::time_point lockDeadline, Edit edit) {
  if (!MakeDirectories(DirectoryOf(linkOrPath), 0700)) return Outcome::Failed;
  // A lock file of its own: the registry file itself is replaced by every write and may be
  // missing or unusable.
  UniqueFd lock(::open((linkOrPath + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) return Outcome::Failed;
  if (!LockFile(lock.get(), LOCK_EX, lockDeadline))
    return errno == EWOULDBLOCK ? Outcome::Busy : Outcome::Failed;

  const std::optional<std::string> path = HoldingFile(linkOrPath, linkRoot);
  if (!path) return Outcome::Failed;
  Current current = ReadCurrent(path);
  if (!edit(current.document)) return Outcome::Done;
  auto replacement = ReplacementFile::Write(*path, current.document.Serialize(), current.mode, std::nullopt);
  if (!replacement) return Outcome::Failed;
  // Whatever stood there is kept, never destroyed without a copy.
  if (current.state == FileState::Unusable && !KeepAsBackup(*path)) return Outcome::Failed;
  return replacement->Commit() ? Outcome::Done : Outcome::Failed;
}

}  // namespace

RegistryFile::RegistryFile(std::string path, std::string linkRoot)
    : path_(std::move(path)), linkRoot_(std::move(linkRoot)) {}

RegistryDocument RegistryFile::Load() const {
  Current current = ReadCurrent(HoldingFile(path_, linkRoot_));
  return std::move(current.document);
}

bool RegistryFile::KeyExists(std::string_view key) const {
  return IsValidKey(key) && Load().KeyExists(key);
}

Lookup RegistryFile::Read(std::string_view key, std::string_view name) const {
  return LookUp(ReadCurrent(HoldingFile(path_, linkRoot_)), key, name);
}

Lookup ReadRegistryFile(const std::string& path, std::string_view key, std::string_view name) {
  // A link that leads nowhere stays as it is, and reads as a file that cannot be read.
  const std::unique_ptr<char, decltype(&std::free)> target(::realpath(path.c_str(), nullptr),
                                                          &std::free);
  return LookUp(ReadCurrent(target ? std::string(target.get()) : path), key, name);
}

RegistryFile::KeyCreation RegistryFile::CreateKey(std::string_view key) {
  if (!IsValidKey(key)) return KeyCreation::Failed;
  // Nearly every start finds its key: no lock for that.
  if (KeyExists(key)) return KeyCreation::Done;
  const Outcome outcome = Change(path_, linkRoot_, std::chrono::steady_clock::now(), [&](RegistryDocument& document) {
    if (document.KeyExists(key)) return false;
    document.CreateKey(key);
    return true;
  });
  switch (outcome) {
    case Outcome::Done: return KeyCreation::Done;
    case Outcome::Busy: return KeyCreation::Busy;
    case Outcome::Failed: break;
  }
  return KeyCreation::Failed;
}

bool RegistryFile::SetString(std::string_view key, std::string_view name, std::string_view text) {
  if (!FitsOnOneLine(text)) return false;
  return Set(key, name, RegValue{RegType::String, std::string(text), 0});
}

bool RegistryFile::SetDword(std::string_view key, std::string_view name, std::uint32_t value) {
  return Set(key, name, RegValue{RegType::Dword, std::string(), value});
}

bool RegistryFile::Set(std::string_view key, std::string_view name, const RegValue& value) {
  if (!IsValidKey(key) || !FitsOnOneLine(name)) return false;
  const auto deadline = std::chrono::steady_clock::now() + kWriteLockWait;
  return Change(path_, linkRoot_, deadline, [&](RegistryDocument& document) {
           document.Set(key, name, value);
           return true;
         }) == Outcome::Done;
}

}  // namespace posixfs
