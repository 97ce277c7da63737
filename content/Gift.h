#pragma once
// A story built into the program: the folder make pet writes (its story.txt and the photos that
// story names, photo01.jpg and on) compiled in whole. A saver made as a gift plays it when its
// user has chosen no story of their own; a build without one plays the Tobble story.

#include <string_view>

#include "content/Content.h"

namespace content {

inline constexpr std::string_view kGiftStoryFile = "story.txt";

// The file `name` of the built-in story's folder, as it was there; an empty blob when the
// program carries no such file (and for every name when it carries no story).
Blob GiftFile(std::string_view name);

}  // namespace content
