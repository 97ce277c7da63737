/*
 * Walks the first directory of a TIFF structure entry by entry, reading its numbers through a
 * bounds-checked reader in the byte order the header names. The APP1 function checks its six-byte
 * prefix and passes on the rest. Whatever cannot be read or is out of range ends in nullopt.
 */
#include "story/Exif.h"

#include <cstddef>
#include <string_view>

namespace story {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

// Numbers in the byte order the structure's header names.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

  std::optional<std::uint32_t> Get(std::size_t at, std::size_t size) const {
    // Subtracting only once `at` is known to lie inside keeps both sides from wrapping, as `at +
    // size` could with a huge offset.
    if (at > bytes_.size() || bytes_.size() - at < size) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      // The most significant byte comes first: little-endian 12 01 is read from its end, 01 then
      // 12, giving 0x0112.
      const std::uint32_t byte = bytes_[at + (big_ ? i : size - 1 - i)];
      value = value << 8 | byte;
    }
    return value;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool big_;
};

}  // namespace

std::optional<int> TiffOrientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return std::nullopt;
  const std::string_view order(reinterpret_cast<const char*>(tiff.data()), 4);
  // The explicit length keeps the zero byte, at which a plain literal would end.
  if (order != std::string_view("II*\0", 4) && order != std::string_view("MM\0*", 4))
    return std::nullopt;
  const Reader read(tiff, order[0] == 'M');
  const std::optional<std::uint32_t> directory = read.Get(4, 4);
  if (!directory) return std::nullopt;
  const std::optional<std::uint32_t> entries = read.Get(*directory, 2);
  if (!entries) return std::nullopt;
  // Each entry is read only where the structure holds it, so a count larger than the data stops
  // at its end.
  for (std::uint32_t i = 0; i < *entries; ++i) {
    // The 2 skips the entry count: with the directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
    const std::size_t entry = std::size_t{*directory} + 2 + i * kEntryBytes;
    const std::optional<std::uint32_t> tag = read.Get(entry, 2);
    if (!tag) return std::nullopt;
    if (*tag != kOrientationTag) continue;
    const std::optional<std::uint32_t> type = read.Get(entry + 2, 2);
    const std::optional<std::uint32_t> count = read.Get(entry + 4, 4);
    // A short fills the first two bytes of the four-byte value field in either byte order.
    const std::optional<std::uint32_t> value = read.Get(entry + 8, 2);
    if (!type || *type != kShortType || !count || *count != 1 || !value) return std::nullopt;
    if (*value < 1 || *value > 8) return std::nullopt;
    return static_cast<int>(*value);
  }
  return std::nullopt;
}

std::optional<int> App1Orientation(std::span<const std::uint8_t> app1) {
  constexpr std::string_view kExif("Exif\0\0", 6);
  if (app1.size() < kExif.size() ||
      std::string_view(reinterpret_cast<const char*>(app1.data()), kExif.size()) != kExif)
    return std::nullopt;
  return TiffOrientation(app1.subspan(kExif.size()));
}

}  // namespace story
