/*
 * Reads a story on a separate thread and hands the result over through a mutex-guarded block that
 * both sides own. The worker publishes twice: first the story or the reason it failed, which wakes
 * Wait, then the portrait, which wakes nobody and is found by asking PortraitWaiting or
 * TakePortrait. Once Wait has handed the portrait over, TakePortrait returns nothing.
 */
#include "story/StoryLoad.h"

#include <condition_variable>
#include <mutex>

#include "story/Apart.h"

namespace story {

// The worker's lambda holds its own reference, so this outlives a StoryLoad destroyed during a
// slow read.
struct StoryLoad::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  LoadedStory loaded;
  bool read = false;  // the story has been read, or refused
  bool portraitTaken = false;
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
      // Copied, not moved: the worker still needs the portrait's path below.
      shared->loaded.story = story;
      shared->loaded.problem = problem;
      shared->read = true;
    }
    shared->changed.notify_all();
    if (!story) return;
    // Decoded with the mutex free, so a slow photo does not hold up Wait or TakePortrait.
    platform::DecodedPhoto portrait = photos.DecodePhoto(
        story->Portrait().path, kPortraitDiameter, kPortraitDiameter, platform::PhotoFit::Fill);
    const std::lock_guard lock(shared->mutex);
    shared->loaded.portrait = std::move(portrait);
  });
}

LoadedStory StoryLoad::Wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, limit, [this] { return shared_->read; });
  LoadedStory loaded = shared_->loaded;
  if (!shared_->read) loaded.problem = path_ + ": the story file did not answer in time";
  shared_->portraitTaken = loaded.portrait.has_value();
  return loaded;
}

bool StoryLoad::PortraitWaiting() const {
  const std::lock_guard lock(shared_->mutex);
  return !shared_->portraitTaken && shared_->loaded.portrait.has_value();
}

std::optional<platform::DecodedPhoto> StoryLoad::TakePortrait() {
  const std::lock_guard lock(shared_->mutex);
  if (shared_->portraitTaken || !shared_->loaded.portrait) return std::nullopt;
  // Moving out of an optional leaves has_value() true, so this flag alone marks the portrait as
  // gone.
  shared_->portraitTaken = true;
  return std::move(shared_->loaded.portrait);
}

}  // namespace story
