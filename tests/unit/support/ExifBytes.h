#pragma once
// EXIF blocks for tests: a TIFF structure whose first directory holds the entries given, in
// either byte order.

#include <cstdint>
#include <vector>

namespace testsupport {

struct TiffEntry {
  std::uint16_t tag = 0x0112;  // the orientation
  std::uint16_t type = 3;      // SHORT
  std::uint32_t count = 1;
  std::uint32_t value = 1;  // a SHORT sits in the first two bytes of the value field
};

inline std::vector<std::uint8_t> Tiff(const std::vector<TiffEntry>& entries, bool bigEndian = false) {
  std::vector<std::uint8_t> bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (bigEndian ? size - 1 - i : i);
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  };
  bytes = bigEndian ? std::vector<std::uint8_t>{'M', 'M', 0, '*'}
                    : std::vector<std::uint8_t>{'I', 'I', '*', 0};
  put(8, 4);
  put(static_cast<std::uint32_t>(entries.size()), 2);
  for (const TiffEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.type, 2);
    put(entry.count, 4);
    if (entry.type == 3) {
      put(entry.value, 2);
      put(0, 2);
    } else {
      put(entry.value, 4);
    }
  }
  put(0, 4);  // no next directory
  return bytes;
}

inline std::vector<std::uint8_t> App1(const std::vector<std::uint8_t>& tiff) {
  std::vector<std::uint8_t> bytes{'E', 'x', 'i', 'f', 0, 0};
  bytes.insert(bytes.end(), tiff.begin(), tiff.end());
  return bytes;
}

}  // namespace testsupport
