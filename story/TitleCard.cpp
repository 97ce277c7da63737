#include "story/TitleCard.h"

#include <algorithm>
#include <cmath>

#include "story/AreaScaler.h"
#include "story/StoryLoad.h"

namespace story {
namespace {

constexpr int kDiscTop = 36, kRing = 4;
constexpr int kTextMargin = 20;
constexpr forms::TRgb kRingGold{240, 200, 96};
constexpr forms::TColor kNameGold = 0x6BD3FF;   // 0x00BBGGRR
constexpr forms::TColor kTaglineBlue = 0xF0D08F;

// The card's design is laid out on kCardWidth x kCardHeight; a larger card maps it through
// this: grown by `scale`, moved to `left`, `top`.
struct Frame {
  double scale = 1;
  int left = 0, top = 0;
  int X(double x) const { return left + static_cast<int>(std::lround(x * scale)); }
  int Y(double y) const { return top + static_cast<int>(std::lround(y * scale)); }
  int Size(double length) const { return static_cast<int>(std::lround(length * scale)); }
};

Frame FrameFor(int width, int height) {
  Frame frame;
  frame.scale = std::max(1.0, std::min(double(width) / kCardWidth, double(height) / kCardHeight));
  frame.left = (width - frame.Size(kCardWidth)) / 2;
  frame.top = (height - frame.Size(kCardHeight)) / 2;
  return frame;
}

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

// The portrait square at `diameter`, blended from its pixels when enlarged.
forms::TBitmap PortraitAt(const forms::TBitmap& portrait, int diameter) {
  if (diameter == kPortraitDiameter) return portrait;
  forms::TBitmap scaled(diameter, diameter);
  AreaScaler scaler(kPortraitDiameter, kPortraitDiameter, kPortraitDiameter, kPortraitDiameter,
                    diameter, diameter, [&](int y, const std::uint8_t* rgb) {
                      for (int x = 0; x < diameter; ++x, rgb += 3)
                        scaled.SetPixel(x, y, {rgb[0], rgb[1], rgb[2]});
                    });
  std::vector<std::uint8_t> row(3 * kPortraitDiameter);
  for (int y = 0; y < kPortraitDiameter && !scaler.Done(); ++y) {
    for (int x = 0; x < kPortraitDiameter; ++x) {
      const forms::TRgb p = portrait.Pixel(x, y);
      row[3 * x] = p.r, row[3 * x + 1] = p.g, row[3 * x + 2] = p.b;
    }
    scaler.AddRow(row.data());
  }
  return scaled;
}

// `line` at the largest size from `largest` down to `smallest` that fits the card with a
// margin each side (the smallest, cut off at the margins, when none does), centred on `middle`.
void DrawLine(forms::TBitmap& card, const Frame& frame, platform::TextService& text,
              forms::TFont font, const std::string& line, int largest, int smallest,
              int middle) {
  const int room = frame.Size(kCardWidth - 2 * kTextMargin);
  const int step = std::max(2, frame.Size(2));
  font.Height = frame.Size(largest);
  while (font.Height > frame.Size(smallest) && text.DrawnWidth(font, line) > room)
    font.Height -= step;
  const int boxHeight = font.Height * 3 / 2;
  text.DrawCentred(card, {frame.X(kTextMargin), frame.Y(middle) - boxHeight / 2, room, boxHeight},
                   font, line);
}

}  // namespace

forms::TBitmap TitleCard(const Story& story, const forms::TBitmap* portrait,
                         platform::TextService& text, int width, int height) {
  forms::TBitmap card(width, height);
  const Frame frame = FrameFor(width, height);
  const int diameter = frame.Size(kPortraitDiameter), ring = frame.Size(kRing);
  const int left = frame.X(kCardWidth / 2.0) - diameter / 2, top = frame.Y(kDiscTop);
  PaintDisc(card, left - ring, top - ring, diameter + 2 * ring,
            [](int, int) { return kRingGold; });
  const bool whole = portrait && portrait->Width() >= kPortraitDiameter &&
                     portrait->Height() >= kPortraitDiameter;
  const forms::TBitmap face = whole ? PortraitAt(*portrait, diameter) : forms::TBitmap();
  PaintDisc(card, left, top, diameter, [&](int x, int y) {
    return whole ? face.Pixel(x, y) : forms::TRgb{};
  });
  DrawLine(card, frame, text, {"DejaVu Serif", 0, true, false, kNameGold, false}, story.name.text,
           64, 28, 270);
  if (story.tagline)
    DrawLine(card, frame, text, {"Liberation Serif", 0, false, false, kTaglineBlue, true},
             story.tagline->text, 34, 18, 336);
  return card;
}

}  // namespace story
