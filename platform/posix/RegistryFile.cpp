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
// it for milliseconds.
constexpr std::chrono::milliseconds kLockWait{10000};
// No registry file of ours comes near this; a larger file is unusable, not parsed.
constexpr std::size_t kSizeLimit = 4 << 20;

// Where the registry lives: the file a symbolic link at `path` points to when the user owns
// both (dotfile managers keep such links), otherwise `path` itself; any other link there is an
// unusable file, kept as a backup before a write.
std::string HoldingFile(const std::string& path) {
  struct stat entry {};
  const uid_t self = ::geteuid();
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode) || entry.st_uid != self) return path;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  struct stat target {};
  if (!resolved || ::lstat(resolved.get(), &target) != 0 || !S_ISREG(target.st_mode) ||
      target.st_uid != self) {
    return path;
  }
  return resolved.get();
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

Current ReadCurrent(const std::string& path) {
  Current current;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno != ENOENT) current.state = FileState::Unusable;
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

// Runs `edit` on the file's current content inside the lock; `edit` says whether it changed anything.
template <typename Edit>
bool Change(const std::string& linkOrPath, Edit edit) {
  if (!MakeDirectories(DirectoryOf(linkOrPath), 0700)) return false;
  // A lock file of its own: the registry file itself is replaced by every write and may be
  // missing or unusable.
  UniqueFd lock(::open((linkOrPath + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock || !LockFile(lock.get(), LOCK_EX, std::chrono::steady_clock::now() + kLockWait)) return false;

  const std::string path = HoldingFile(linkOrPath);
  Current current = ReadCurrent(path);
  if (!edit(current.document)) return true;
  auto replacement = ReplacementFile::Write(path, current.document.Serialize(), current.mode, std::nullopt);
  if (!replacement) return false;
  // Whatever stood there is kept, never destroyed without a copy.
  if (current.state == FileState::Unusable && !KeepAsBackup(path)) return false;
  return replacement->Commit();
}

}  // namespace

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {}

RegistryDocument RegistryFile::Load() const {
  Current current = ReadCurrent(HoldingFile(path_));
  return std::move(current.document);
}

bool RegistryFile::KeyExists(std::string_view key) const {
  return IsValidKey(key) && Load().KeyExists(key);
}

std::optional<RegValue> RegistryFile::Query(std::string_view key, std::string_view name) const {
  if (!IsValidKey(key)) return std::nullopt;
  return Load().Query(key, name);
}

bool RegistryFile::CreateKey(std::string_view key) {
  if (!IsValidKey(key)) return false;
  return Change(path_, [&](RegistryDocument& document) {
    if (document.KeyExists(key)) return false;
    document.CreateKey(key);
    return true;
  });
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
  return Change(path_, [&](RegistryDocument& document) {
    document.Set(key, name, value);
    return true;
  });
}

}  // namespace posixfs
