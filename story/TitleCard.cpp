#include "story/TitleCard.h"

#include <algorithm>

#include "story/StoryLoad.h"

namespace story {
namespace {

constexpr int kCentreX = kCardWidth / 2;
constexpr int kDiscTop = 36, kRing = 4;
constexpr int kTextMargin = 20;
constexpr forms::TRgb kRingGold{240, 200, 96};
constexpr forms::TColor kNameGold = 0x6BD3FF;   // 0x00BBGGRR
constexpr forms::TColor kTaglineBlue = 0xF0D08F;

// How much of the pixel at (x, y) of a `diameter` square lies inside its circle, out of 16:
// four by four samples, so the edge is smooth.
int DiscCoverage(int diameter, int x, int y) {
  const double r = diameter / 2.0;
  int inside = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double dx = x + (i + 0.5) / 4 - r, dy = y + (j + 0.5) / 4 - r;
      inside += dx * dx + dy * dy <= r * r;
    }
  return inside;
}

std::uint8_t Mix(std::uint8_t over, std::uint8_t under, int coverage) {
  return static_cast<std::uint8_t>((over * coverage + under * (16 - coverage) + 8) / 16);
}

// A disc of `diameter` with its top left at (left, top), its pixels taken from `colour(x, y)`.
template <class Colour>
void PaintDisc(forms::TBitmap& card, int left, int top, int diameter, Colour colour) {
  for (int y = 0; y < diameter; ++y)
    for (int x = 0; x < diameter; ++x) {
      const int coverage = DiscCoverage(diameter, x, y);
      if (coverage == 0) continue;
      const forms::TRgb over = colour(x, y), under = card.Pixel(left + x, top + y);
      card.SetPixel(left + x, top + y,
                    {Mix(over.r, under.r, coverage), Mix(over.g, under.g, coverage),
                     Mix(over.b, under.b, coverage)});
    }
}

// `line` at the largest size from `largest` down to `smallest` that fits the card with a
// margin each side (the smallest, cut off at the margins, when none does), centred on `middle`.
void DrawLine(forms::TBitmap& card, platform::TextService& text, forms::TFont font,
              const std::string& line, int largest, int smallest, int middle) {
  const int room = kCardWidth - 2 * kTextMargin;
  font.Height = largest;
  while (font.Height > smallest && text.DrawnWidth(font, line) > room) font.Height -= 2;
  const int boxHeight = font.Height * 3 / 2;
  text.DrawCentred(card, {kTextMargin, middle - boxHeight / 2, room, boxHeight}, font, line);
}

}  // namespace

forms::TBitmap TitleCard(const Story& story, const forms::TBitmap* portrait,
                         platform::TextService& text) {
  forms::TBitmap card(kCardWidth, kCardHeight);
  const int left = kCentreX - kPortraitDiameter / 2;
  PaintDisc(card, left - kRing, kDiscTop - kRing, kPortraitDiameter + 2 * kRing,
            [](int, int) { return kRingGold; });
  const bool whole = portrait && portrait->Width() >= kPortraitDiameter &&
                     portrait->Height() >= kPortraitDiameter;
  PaintDisc(card, left, kDiscTop, kPortraitDiameter, [&](int x, int y) {
    return whole ? portrait->Pixel(x, y) : forms::TRgb{};
  });
  DrawLine(card, text, {"DejaVu Serif", 0, true, false, kNameGold, false}, story.name.text, 64,
           28, 270);
  if (story.tagline)
    DrawLine(card, text, {"Liberation Serif", 0, false, false, kTaglineBlue, true},
             story.tagline->text, 34, 18, 336);
  return card;
}

}  // namespace story
