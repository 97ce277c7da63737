#pragma once
// Reading Windows bitmap files: the embedded pictures, and those of a custom content folder.

#include <optional>
#include <span>

#include "forms/Bitmap.h"

namespace forms {

// Reads an uncompressed BMP of 1 bit per pixel (palette kept) or 24 bits per pixel, stored
// bottom-up or top-down. Anything else (other depths, compression, damaged or truncated files,
// absurd sizes) gives nullopt; no field of the file is trusted before it is checked.
std::optional<TBitmap> ReadBmp(std::span<const unsigned char> file);

}  // namespace forms
