/*
 * Decodes photos on detached threads, each handing its result over through a job shared with a
 * slot here. Prepare fills a slot, Ready and ReadyForMs look at it, and Take moves the photo out
 * and empties it. The mutex guards a job's contents but not the slots, so these calls belong on
 * one thread.
 */
#include "story/PictureSource.h"

#include <chrono>
#include <mutex>
#include <optional>

#include "story/Apart.h"

namespace story {

// Shared with the thread that decodes: whichever of the two lets go of it last frees it.
struct PictureSource::Job {
  std::mutex mutex;
  std::optional<platform::DecodedPhoto> photo;  // set when the decoding is done
  std::chrono::steady_clock::time_point doneAt;

  bool Done() {
    const std::lock_guard lock(mutex);
    return photo.has_value();
  }
};

PictureSource::PictureSource(std::vector<Photo> photos, int width, int height,
                             platform::PhotoService& decoder)
    : photos_(std::move(photos)), width_(width), height_(height), decoder_(decoder),
      jobs_(photos_.size()) {}

PictureSource::~PictureSource() = default;

void PictureSource::Prepare(std::size_t index) {
  for (std::size_t i = 0; i < jobs_.size(); ++i)
    if (i != index && jobs_[i] && jobs_[i]->Done()) jobs_[i].reset();
  // An index past the end still frees the finished photos above, then starts nothing.
  if (index >= jobs_.size() || jobs_[index]) return;
  auto job = std::make_shared<Job>();
  jobs_[index] = job;
  const platform::PhotoFit fit =
      photos_[index].fill ? platform::PhotoFit::Fill : platform::PhotoFit::Fit;
  // The thread owns copies of the path and sizes and a share of the job, so it may outlive this
  // object.
  RunApart([job, path = photos_[index].path, width = width_, height = height_, fit,
            &decoder = decoder_] {
    // Decoded before locking, so Done() never waits on a slow file.
    platform::DecodedPhoto photo = decoder.DecodePhoto(path, width, height, fit);
    const std::lock_guard lock(job->mutex);
    job->photo = std::move(photo);
    job->doneAt = std::chrono::steady_clock::now();
  });
}

bool PictureSource::Ready(std::size_t index) const {
  return index < jobs_.size() && jobs_[index] && jobs_[index]->Done();
}

std::optional<double> PictureSource::ReadyForMs(std::size_t index) const {
  if (!Ready(index)) return std::nullopt;
  const std::lock_guard lock(jobs_[index]->mutex);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                   jobs_[index]->doneAt).count();
}

platform::DecodedPhoto PictureSource::Take(std::size_t index) {
  platform::DecodedPhoto photo;
  if (index >= jobs_.size()) return photo;
  const std::shared_ptr<Job> job = jobs_[index];
  if (Ready(index)) {
    // The local pointer keeps the job alive once its slot is empty; declared before the lock, it
    // is released after it.
    jobs_[index].reset();
    const std::lock_guard lock(job->mutex);
    return std::move(*job->photo);
  }
  // Still under way, perhaps for good: it keeps its slot, so a hung file is not opened again.
  photo.message = photos_[index].path + ": the photo was not ready in time";
  return photo;
}

}  // namespace story
