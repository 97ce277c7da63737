#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/RegistryDocument.h"

namespace posixfs {

// The per-user registry (HKEY_CURRENT_USER only) kept in one file in the regedit text format.
// Every operation reads the file fresh, so other processes' changes are seen at once. Writes
// replace the whole file atomically under an exclusive lock on "<file>.lock", reading and
// changing it inside that lock, so concurrent writers never lose each other's values.
// A file that cannot be read or is not a registry file reads as empty, and is kept as
// "<file>.bak" (".bak.1", ".bak.2" ... beside earlier backups) before a write replaces it.
// A symbolic link the user owns to a file the user owns stands for that file, which writes
// replace; any other link is an unusable file.
class RegistryFile {
 public:
  explicit RegistryFile(std::string path);

  // Keys are paths below HKEY_CURRENT_USER, "\"-separated, compared without regard to ASCII
  // case; "" is HKEY_CURRENT_USER itself. A path with an empty component names no key.
  bool KeyExists(std::string_view key) const;
  std::optional<RegValue> Query(std::string_view key, std::string_view name) const;
  // Creates the key and its missing parents; false when the file cannot be written.
  bool CreateKey(std::string_view key);
  // REG_SZ, replacing a value of any type; creates the key. False when the file cannot be
  // written or the text holds a line break or NUL.
  bool SetString(std::string_view key, std::string_view name, std::string_view text);
  bool SetDword(std::string_view key, std::string_view name, std::uint32_t value);

 private:
  RegistryDocument Load() const;
  bool Set(std::string_view key, std::string_view name, const RegValue& value);

  std::string path_;
};

}  // namespace posixfs
