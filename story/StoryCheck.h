#pragma once
// A story checked before it is taken: the file read by the one story reader, then every photo
// (the portrait too) decoded small by the platform's decoder, so that the setup dialog can say
// at once what would keep the saver from showing it, line by line, with what to do.

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace story {

// Small enough to be quick (a JPEG decodes at an eighth of its size), large enough that the
// decoder reads every part of the photo's data and finds it damaged or cut short.
inline constexpr int kCheckWidth = 64;
inline constexpr int kCheckHeight = 48;

// Each problem of the story file at `path` (UTF-8), as "story.txt:12: ... what to do". None
// when it plays as it is. A story the reader refuses gives that one problem, and its photos
// are not looked at.
std::vector<std::string> CheckStory(const std::string& path, platform::PhotoService& photos);

}  // namespace story
