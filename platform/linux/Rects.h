#pragma once
// Rectangle arithmetic for repainting: what a change touched, and what of it needs pixels.

#include <vector>

#include "forms/Controls.h"

namespace linuxos {

// The smallest rectangle holding both (an empty one counts for nothing).
forms::TRect Union(const forms::TRect& a, const forms::TRect& b);
// What both hold; empty when nothing.
forms::TRect Intersection(const forms::TRect& a, const forms::TRect& b);
// What of `r` none of `holes` covers, as rectangles that do not overlap.
std::vector<forms::TRect> Subtract(const forms::TRect& r, const std::vector<forms::TRect>& holes);

}  // namespace linuxos
