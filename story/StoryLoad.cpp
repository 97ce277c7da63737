#include "story/StoryLoad.h"

#include <condition_variable>
#include <mutex>

#include "story/Apart.h"

namespace story {

struct StoryLoad::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  LoadedStory loaded;
  bool finished = false;
};

StoryLoad::StoryLoad(const std::string& path, platform::PhotoService& photos)
    : StoryLoad(path, [path] { return ReadStory(path); }, photos) {}

StoryLoad::StoryLoad(const std::string& path, std::function<Story()> read,
                     platform::PhotoService& photos)
    : path_(path), shared_(std::make_shared<Shared>()) {
  RunApart([shared = shared_, path, read = std::move(read), &photos] {
    std::optional<Story> story;
    std::string problem;
    try {
      story = read();
    } catch (const StoryProblem& e) {
      problem = e.what();
    } catch (const std::exception& e) {
      problem = path + ": the story cannot be read (" + e.what() + ")";
    }
    {
      const std::lock_guard lock(shared->mutex);
      shared->loaded.story = story;
      shared->loaded.problem = problem;
      shared->finished = !story;
    }
    shared->changed.notify_all();
    if (!story) return;
    platform::DecodedPhoto portrait = photos.DecodePhoto(
        story->Portrait().path, kPortraitDiameter, kPortraitDiameter, platform::PhotoFit::Fill);
    {
      const std::lock_guard lock(shared->mutex);
      shared->loaded.portrait = std::move(portrait);
      shared->finished = true;
    }
    shared->changed.notify_all();
  });
}

LoadedStory StoryLoad::Wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, limit, [this] { return shared_->finished; });
  LoadedStory loaded = shared_->loaded;
  if (!loaded.story && loaded.problem.empty())
    loaded.problem = path_ + ": the story file did not answer in time";
  return loaded;
}

}  // namespace story
