#include "platform/posix/RegistryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/posix/AsciiText.h"
#include "platform/posix/SafeFile.h"

namespace posixfs {
namespace {

// The file is the user's own: only the user's processes compete for the lock, and they hold
// it for milliseconds.
constexpr std::chrono::milliseconds kLockWait{10000};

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
  if (!fd || !ReadWholeFile(fd.get(), text)) return current;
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
bool Change(const std::string& path, Edit edit) {
  if (!MakeDirectories(DirectoryOf(path), 0700)) return false;
  // A lock file of its own: the registry file itself is replaced by every write and may be
  // missing or unusable.
  UniqueFd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock || !LockFile(lock.get(), LOCK_EX, std::chrono::steady_clock::now() + kLockWait)) return false;

  Current current = ReadCurrent(path);
  if (!edit(current.document)) return true;
  auto replacement = ReplacementFile::Write(path, current.document.Serialize(), current.mode, std::nullopt);
  if (!replacement) return false;
  // Whatever stood there is kept, never destroyed without a copy.
  if (current.state == FileState::Unusable && std::rename(path.c_str(), (path + ".bak").c_str()) != 0) {
    return false;
  }
  return replacement->Commit();
}

}  // namespace

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {}

RegistryDocument RegistryFile::Load() const {
  Current current = ReadCurrent(path_);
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
