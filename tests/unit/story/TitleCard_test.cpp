// The run-time title card: the ring and the round portrait, and the name and tagline sized to fit.
#include "story/TitleCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Measures as the headless platform does (half the height a character) and records each line
// it is asked to draw.
class RecordingText final : public platform::TextService {
 public:
  struct Drawn {
    forms::TRect box;
    forms::TFont font;
    std::string text;
  };
  int DrawnWidth(const forms::TFont& font, const std::string& utf8) override {
    return static_cast<int>(utf8.size()) * font.Height / 2;
  }
  void DrawCentred(forms::TBitmap&, const forms::TRect& box, const forms::TFont& font,
                   const std::string& utf8) override {
    drawn.push_back({box, font, utf8});
  }
  std::vector<Drawn> drawn;
};

story::Story Named(const std::string& name, std::optional<std::string> tagline) {
  story::Story s;
  s.name = {name, 1};
  if (tagline) s.tagline = story::Text{*tagline, 2};
  return s;
}

TEST(TitleCard, TheNameAndTaglineTakeTheLargestSizeThatFitsAndStayCentredOnTheirLines) {
  const struct {
    const char* name;
    std::string petName;
    std::optional<std::string> tagline;
    int nameHeight;
    int taglineHeight;  // 0: no tagline drawn
  } cases[] = {
      {"short", "Biscuit", "This is your life", 64, 34},
      {"name shrinks in steps of two", std::string(30, 'n'), std::nullopt, 40, 0},
      {"no smaller than 28", std::string(80, 'n'), std::string(80, 't'), 28, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingText text;
    const forms::TBitmap card = story::TitleCard(Named(c.petName, c.tagline), nullptr, text);
    ASSERT_EQ(text.drawn.size(), c.taglineHeight ? 2u : 1u);
    const auto& name = text.drawn[0];
    EXPECT_EQ(name.text, c.petName);
    EXPECT_EQ(name.font.Height, c.nameHeight);
    EXPECT_TRUE(name.font.Bold);
    EXPECT_EQ(name.font.Color, 0x6BD3FFu);  // gold, 0x00BBGGRR
    EXPECT_EQ(name.box.Top + name.box.Height / 2, 270);
    EXPECT_EQ(name.box.Left + name.box.Width / 2, 320);
    if (c.taglineHeight) {
      const auto& tagline = text.drawn[1];
      EXPECT_EQ(tagline.font.Height, c.taglineHeight);
      EXPECT_TRUE(tagline.font.Italic);
      EXPECT_EQ(tagline.font.Color, 0xF0D08Fu);  // light blue
      EXPECT_EQ(tagline.box.Top + tagline.box.Height / 2, 336);
    }
    // Without a portrait the ring holds black.
    EXPECT_EQ(card.Pixel(320, 33), (forms::TRgb{240, 200, 96}));
    EXPECT_EQ(card.Pixel(320, 116), (forms::TRgb{0, 0, 0}));
  }
}

TEST(TitleCard, ThePortraitFillsTheDiscAndItsEdgeBlendsIntoTheRing) {
  RecordingText text;
  forms::TBitmap portrait(160, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) portrait.SetPixel(x, y, {0, 0, 255});
  const forms::TBitmap card = story::TitleCard(Named("Biscuit", std::nullopt), &portrait, text);
  EXPECT_EQ(card.Pixel(320, 116), (forms::TRgb{0, 0, 255}));   // the disc's centre
  EXPECT_EQ(card.Pixel(320, 33), (forms::TRgb{240, 200, 96}));  // the ring above it
  EXPECT_EQ(card.Pixel(230, 30), (forms::TRgb{0, 0, 0}));       // beyond the ring
  // Along the diagonal through the disc's edge, from ring gold to the portrait's blue through
  // a blend, not a step.
  int blended = 0;
  for (int x = 250; x < 275; ++x) {
    const forms::TRgb c = card.Pixel(x, x - 204);
    blended += c.b > 96 && c.b < 255;
  }
  EXPECT_GT(blended, 0);
}

}  // namespace
