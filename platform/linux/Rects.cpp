/*
 * Computes on rectangles whose right and bottom edges lie just outside them, so neighbours that
 * touch share no pixel. Subtract builds on Intersection, cutting the remaining pieces by one hole
 * after another.
 */
#include "platform/linux/Rects.h"

#include <algorithm>

namespace linuxos {

namespace {
bool Empty(const forms::TRect& r) { return r.Width <= 0 || r.Height <= 0; }
}  // namespace

forms::TRect Union(const forms::TRect& a, const forms::TRect& b) {
  // Without this an empty rectangle at 0,0 would stretch the result to the origin.
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  const int x1 = std::min(a.Left, b.Left), y1 = std::min(a.Top, b.Top);
  const int x2 = std::max(a.Left + a.Width, b.Left + b.Width);
  const int y2 = std::max(a.Top + a.Height, b.Top + b.Height);
  return forms::TRect{x1, y1, x2 - x1, y2 - y1};
}

forms::TRect Intersection(const forms::TRect& a, const forms::TRect& b) {
  const int x1 = std::max(a.Left, b.Left), y1 = std::max(a.Top, b.Top);
  const int x2 = std::min(a.Left + a.Width, b.Left + b.Width);
  const int y2 = std::min(a.Top + a.Height, b.Top + b.Height);
  // Rectangles apart or merely touching give the all-zero rectangle, never a negative size.
  if (x2 <= x1 || y2 <= y1) return forms::TRect{};
  return forms::TRect{x1, y1, x2 - x1, y2 - y1};
}

std::vector<forms::TRect> Subtract(const forms::TRect& r, const std::vector<forms::TRect>& holes) {
  std::vector<forms::TRect> left;
  if (!Empty(r)) left.push_back(r);
  for (const forms::TRect& hole : holes) {
    std::vector<forms::TRect> next;
    for (const forms::TRect& piece : left) {
      const forms::TRect cut = Intersection(piece, hole);
      if (Empty(cut)) {
        next.push_back(piece);
        continue;
      }
      // The bands above and below the cut across the whole piece, then its sides.
      const int bottom = piece.Top + piece.Height, cutBottom = cut.Top + cut.Height;
      const int right = piece.Left + piece.Width, cutRight = cut.Left + cut.Width;
      // A 10 by 10 piece at 0,0 with a cut at 2,3 of 4 by 5 leaves bands of 10 by 3 and 10 by 2,
      // and sides of 2 by 5 and 4 by 5: 80 pixels of 100. A cut along an edge makes empty parts,
      // dropped below.
      const forms::TRect parts[] = {
          {piece.Left, piece.Top, piece.Width, cut.Top - piece.Top},
          {piece.Left, cutBottom, piece.Width, bottom - cutBottom},
          {piece.Left, cut.Top, cut.Left - piece.Left, cut.Height},
          {cutRight, cut.Top, right - cutRight, cut.Height},
      };
      for (const forms::TRect& part : parts)
        if (!Empty(part)) next.push_back(part);
    }
    // The next hole meets only what is left, so holes may overlap one another.
    left = std::move(next);
  }
  return left;
}

}  // namespace linuxos
