#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/RegistryDocument.h"

namespace posixfs {

// What a read of one value found.
struct Lookup {
  enum class Status {
    Found,
    Absent,      // no file, no such key or no such value
    Unreadable,  // a file is there but cannot be read or is not a registry file
  };
  Status status = Status::Absent;
  RegValue value;  // when found
};

// One value of a registry file that the program only reads, one the administrator keeps for the
// whole system: nothing is locked, created or replaced, and a symbolic link at `path` is followed,
// since nothing is ever written through it.
Lookup ReadRegistryFile(const std::string& path, std::string_view key, std::string_view name);

// The per-user registry (HKEY_CURRENT_USER only) kept in one file in the regedit text format.
// Every operation reads the file fresh, so other processes' changes are seen at once. Reads take
// no lock. Writes replace the whole file atomically under an exclusive lock on "<file>.lock",
// reading and changing it inside that lock, so concurrent writers never lose each other's values.
// A file that cannot be read or is not a registry file reads as empty, and is kept as
// "<file>.bak" (".bak.1", ".bak.2" ... beside earlier backups) before a write replaces it.
// A symbolic link at the file stands for a regular file of the user's that it leads to inside
// `linkRoot` (the user's configuration tree), which writes replace; any other link is neither
// read through nor replaced, and writes fail.
class RegistryFile {
 public:
  RegistryFile(std::string path, std::string linkRoot);

  // Keys are paths below HKEY_CURRENT_USER, "\"-separated, compared without regard to ASCII
  // case; "" is HKEY_CURRENT_USER itself. A path with an empty component names no key.
  bool KeyExists(std::string_view key) const;
  Lookup Read(std::string_view key, std::string_view name) const;

  enum class KeyCreation { Done, Busy, Failed };
  // Creates the key and its missing parents. Never waits: an existing key is found without the
  // lock, and while another process holds the lock the key is left to the next write (Busy).
  KeyCreation CreateKey(std::string_view key);
  // REG_SZ, replacing a value of any type; creates the key. False when the file cannot be
  // written, its lock stays taken for longer than a moment, or the text holds a line break or NUL.
  bool SetString(std::string_view key, std::string_view name, std::string_view text);
  bool SetDword(std::string_view key, std::string_view name, std::uint32_t value);

 private:
  RegistryDocument Load() const;
  bool Set(std::string_view key, std::string_view name, const RegValue& value);

  std::string path_;
  std::string linkRoot_;
};

}  // namespace posixfs
