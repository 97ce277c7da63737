#pragma once
// The title card of a story, made at run time: black, the portrait in a round picture with a
// gold ring, the pet's name in large gold letters and the tagline in light blue italics below.

#include <optional>

#include "forms/Bitmap.h"
#include "platform/Platform.h"
#include "story/Story.h"

namespace story {

inline constexpr int kCardWidth = 640, kCardHeight = 480;

// `portrait` is the kPortraitDiameter square the round picture is cut from; without one the
// ring holds black. The text goes through `text`, so it is drawn on the window's thread. A card
// larger than kCardWidth x kCardHeight is drawn at that size, not enlarged afterwards: the
// card's look grows by the smaller of the two ratios and is centred, so the text stays sharp.
forms::TBitmap TitleCard(const Story& story, const forms::TBitmap* portrait,
                         platform::TextService& text, int width = kCardWidth,
                         int height = kCardHeight);

}  // namespace story
