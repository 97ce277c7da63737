#pragma once
// The orientation a camera recorded in a photo's EXIF data: which way up the stored rows are to
// be shown. The platforms' decoders hand us the raw EXIF block; reading one tag needs no library.

#include <cstdint>
#include <optional>
#include <span>

namespace story {

// The orientation tag (1 to 8) of a TIFF structure, as a PNG's eXIf chunk holds it; nullopt when
// the structure is damaged, has no such tag in its first directory, or gives it a value outside
// 1 to 8. Reads nothing outside `tiff`.
std::optional<int> TiffOrientation(std::span<const std::uint8_t> tiff);

// The same from the payload of a JPEG APP1 segment, which starts "Exif\0\0" before the TIFF
// structure; nullopt for any other APP1 segment (XMP, for one).
std::optional<int> App1Orientation(std::span<const std::uint8_t> app1);

}  // namespace story
