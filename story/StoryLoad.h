#pragma once
// The chosen story read, and its portrait decoded, apart from the window's thread, and waited
// for a short while before the first frame. A story that is not there in time is given up on:
// the saver plays the built-in one rather than show a black screen.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "story/Story.h"

namespace story {

// The size the title card's round picture is decoded at.
inline constexpr int kPortraitDiameter = 160;

struct LoadedStory {
  std::optional<Story> story;  // nullopt: the built-in story plays, for the reason below
  // Set once the portrait has been decoded (or refused); nullopt when it did not come in time.
  std::optional<platform::DecodedPhoto> portrait;
  std::string problem;  // why the story cannot be played
};

class StoryLoad {
 public:
  // Starts reading the story at `path` (UTF-8) on a thread of its own; its portrait is decoded
  // by `photos`, which must outlive the program's run (a platform's decoder does).
  StoryLoad(const std::string& path, platform::PhotoService& photos);
  // The same for a story that `read` gives (throwing StoryProblem), named `path` in messages.
  StoryLoad(const std::string& path, std::function<Story()> read, platform::PhotoService& photos);
  // What has come within `limit`: the story with its portrait, the story alone when only the
  // portrait is late, or nothing with the reason.
  LoadedStory Wait(std::chrono::milliseconds limit);

 private:
  struct Shared;
  std::string path_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace story
