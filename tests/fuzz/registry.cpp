// The registry file reader and writer (the regedit-format text under RegistryFile).
// Input: a line each for the key, the value's name and the value written ("dword:" and hex
// digits for a DWORD, any other line is a string), then for another key and name read before
// and after; the rest is the file as found.
//
// What must round-trip, for any file: once a value is set (and the other key created), the
// written file parses, reads that value back with its type, holds both keys and every key it
// held before, reads every other value as before, and is written back byte for byte when parsed
// again. A file that does not parse is replaced by an empty one, as the file layer does.
// Excluded is what the file layer refuses: a line break or NUL in a name or a string, and keys
// with an empty component.

#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "platform/posix/AsciiText.h"
#include "platform/posix/RegistryDocument.h"

namespace {
using namespace posixfs;

bool IsKeyTheFileLayerTakes(std::string_view key) {
  if (key.empty()) return true;
  return FitsOnOneLine(key) && key.front() != '\\' && key.back() != '\\' &&
         key.find("\\\\") == std::string_view::npos;
}

RegValue ValueOf(std::string_view line) {
  constexpr std::string_view kDword = "dword:";
  if (line.substr(0, kDword.size()) == kDword) {
    const std::string digits(line.substr(kDword.size()));
    return {RegType::Dword, "", static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16))};
  }
  return {RegType::String, std::string(line), 0};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  const std::string_view key = fuzz::TakeLine(input);
  const std::string_view name = fuzz::TakeLine(input);
  const RegValue value = ValueOf(fuzz::TakeLine(input));
  const std::string_view otherKey = fuzz::TakeLine(input);
  const std::string_view otherName = fuzz::TakeLine(input);

  RegistryDocument document = RegistryDocument::Parse(input).value_or(RegistryDocument());
  const std::optional<RegValue> otherBefore = document.Query(otherKey, otherName);
  const bool otherExisted = document.KeyExists(otherKey);
  if (!IsKeyTheFileLayerTakes(key) || !FitsOnOneLine(name) || !FitsOnOneLine(value.text)) return 0;

  document.Set(key, name, value);
  const bool createOther = IsKeyTheFileLayerTakes(otherKey);
  if (createOther) document.CreateKey(otherKey);
  const std::string written = document.Serialize();
  const std::optional<RegistryDocument> reread = RegistryDocument::Parse(written);
  FUZZ_CHECK(reread.has_value());
  FUZZ_CHECK(reread->Query(key, name) == value);
  FUZZ_CHECK(reread->KeyExists(key));
  if (createOther || otherExisted) FUZZ_CHECK(reread->KeyExists(otherKey));
  if (!EqualsNoCase(otherKey, key) || !EqualsNoCase(otherName, name))
    FUZZ_CHECK(reread->Query(otherKey, otherName) == otherBefore);
  FUZZ_CHECK(reread->Serialize() == written);
  return 0;
}
