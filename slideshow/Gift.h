#pragma once
// The story this program carries when make pet built one in (content/Gift.h), as the story
// reader and the photo decoders see it: a story file "story.txt" in a folder of its own, whose
// photos are decoded from the program's data.

#include <optional>

#include "platform/Platform.h"
#include "story/Story.h"

namespace slideshow {

// How the built-in story is named in messages; its photos are in the same folder.
inline constexpr const char* kGiftStoryPath = "built-in story/story.txt";

// Whether the program carries a story of its own.
bool HasGift();
// That story, read by the one reader. Throws story::StoryProblem.
story::Story ReadGift();
// The decoder of its photos, which lives as long as the program.
platform::PhotoService& GiftPhotos();
// The story's name for the setup panel, or nullopt when the program carries none that reads.
std::optional<std::string> GiftName();
// Its portrait filling a `width` x `height` picture, for the About box; nullopt when the program
// carries no story, or its portrait does not decode.
std::optional<forms::TBitmap> GiftPortrait(int width, int height);

}  // namespace slideshow
