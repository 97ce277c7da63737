#pragma once
// The chosen story read, and its portrait decoded, apart from the window's thread. The story is
// waited for a short while before the first frame; a story that is not there in time is given
// up on, and the saver plays the built-in one rather than show a black screen. The portrait is
// not waited for: the title card goes to the screen without it and takes it when it comes.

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
  // Set when the portrait had been decoded (or refused) by the time the story was handed over.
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
  // The story, once read, with its portrait if that is done too; or nothing with the reason
  // when the story has not come within `limit`.
  LoadedStory Wait(std::chrono::milliseconds limit);
  // The portrait, once, as soon as it has been decoded (or refused) and Wait did not hand it
  // over already; nullopt until then, and after.
  std::optional<platform::DecodedPhoto> TakePortrait();
  // Whether TakePortrait would hand the portrait over now.
  bool PortraitWaiting() const;

 private:
  struct Shared;
  std::string path_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace story
