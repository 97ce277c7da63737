#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace posixfs {

enum class RegType { String, Dword, Other };

struct RegValue {
  RegType type = RegType::String;
  std::string text;  // String: the text; Other: the data as written after "=", continuations joined
  std::uint32_t dword = 0;
  friend bool operator==(const RegValue&, const RegValue&) = default;
};

// The text of a registry file in the regedit format, held as its lines in UTF-8, whichever of the
// editor's forms it was read from (UTF-16 in either byte order, UTF-8, or the older ANSI export
// in Windows-1252) and written in UTF-8 with the current header. Keys are paths below
// HKEY_CURRENT_USER; sections of other hives are carried along untouched. An edit changes only
// the lines of the value or the sections it concerns; every other line (comments, lines that
// do not parse, binary data) is written back as it was read.
class RegistryDocument {
 public:
  RegistryDocument();  // a file with the header line only
  // Nullopt when the text does not start with a regedit header.
  static std::optional<RegistryDocument> Parse(std::string_view bytes);

  bool KeyExists(std::string_view key) const;
  std::optional<RegValue> Query(std::string_view key, std::string_view name) const;
  // Adds sections for the key and its parents that do not exist yet.
  void CreateKey(std::string_view key);
  // Replaces the value of that name that reads (the last one in the key's sections), whatever its
  // type, keeping the name's stored spelling; or adds the value to the key, creating the key.
  void Set(std::string_view key, std::string_view name, const RegValue& value);

  // The whole file, with CR LF line ends.
  std::string Serialize() const;

 private:
  struct ValueSpan;
  struct Section;
  std::vector<Section> Sections() const;
  std::optional<ValueSpan> FindValue(std::string_view key, std::string_view name) const;
  // Where a new value of the key's first section goes; nullopt when the key has no section.
  std::optional<std::size_t> InsertionPoint(std::string_view key) const;
  void AppendSection(std::string_view path);

  std::vector<std::string> lines_;
};

}  // namespace posixfs
