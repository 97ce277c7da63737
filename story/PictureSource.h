#pragma once
// A story's photos, each decoded ahead of its marker apart from the window's thread, at the
// size of the picture it is shown in. Only the photo about to be shown is held; a photo whose
// decoding has not finished by its marker is skipped, never waited for, and a decoding that
// hangs keeps no other photo from being decoded.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "story/Story.h"

namespace story {

class PictureSource {
 public:
  // `photos` decoded by `decoder` (which must outlive the program's run, as a platform's does)
  // into `width` x `height` pictures.
  PictureSource(std::vector<Photo> photos, int width, int height, platform::PhotoService& decoder);
  ~PictureSource();

  std::size_t Count() const { return photos_.size(); }
  // Starts decoding photo `index` unless it is under way or done already, and lets go of every
  // other photo that is done.
  void Prepare(std::size_t index);
  // Whether photo `index` has been decoded (or refused) and waits to be taken.
  bool Ready(std::size_t index) const;
  // How many milliseconds ago photo `index` became ready; nullopt while it is not.
  std::optional<double> ReadyForMs(std::size_t index) const;
  // Photo `index` as decoded, handed over; its status says why a photo cannot be shown, a photo
  // still being decoded (or never asked for) among them.
  platform::DecodedPhoto Take(std::size_t index);

 private:
  struct Job;
  std::vector<Photo> photos_;
  int width_, height_;
  platform::PhotoService& decoder_;
  std::vector<std::shared_ptr<Job>> jobs_;  // one slot a photo; empty when nothing is asked
};

}  // namespace story
