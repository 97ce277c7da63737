#pragma once
#include <string>

namespace slideshow {
// The picture number (1 to 14) that a marker row names, or 0 for a text row. Only the exact
// lower-case "image1" … "image14" are markers.
int MarkerNumber(const std::string& row);
}  // namespace slideshow
