/*
 * Serves the story carried in the program. Reading parses it once, and the story, its name and its
 * portrait all draw on that one result, while its pictures come through a single photo service
 * over the carried files. A gift that does not parse yields no name or portrait, and makes
 * ReadGift throw.
 */
#include "slideshow/Gift.h"

#include <optional>
#include <string>
#include <string_view>

#include "content/Gift.h"
#include "story/CarriedPhotos.h"

namespace slideshow {
namespace {

std::string_view TextOf(const content::Blob& blob) {
  return {reinterpret_cast<const char*>(blob.data), blob.size};
}

std::string_view GiftFolder() {
  const std::string_view path = kGiftStoryPath;
  // For a path such as "a/b.txt" this gives "a", without the slash.
  return path.substr(0, path.rfind('/'));
}

// The story as the reader reads it, once: the panel's name, the play and the About box's
// portrait all ask for it.
struct GiftReading {
  std::optional<story::Story> story;
  std::string problem;
};

const GiftReading& Reading() {
  static const GiftReading reading = [] {
    GiftReading read;
    try {
      read.story = story::ParseStory(TextOf(content::GiftFile(content::kGiftStoryFile)),
                                     kGiftStoryPath);
    } catch (const story::StoryProblem& problem) {
      // The failure is kept as well, so later calls do not parse again and ReadGift raises the
      // same text each time.
      read.problem = problem.what();
    }
    return read;
  }();
  return reading;
}

}  // namespace

bool HasGift() { return content::GiftFile(content::kGiftStoryFile).size != 0; }

story::Story ReadGift() {
  const GiftReading& reading = Reading();
  if (!reading.story) throw story::StoryProblem(reading.problem);
  return *reading.story;
}

platform::PhotoService& GiftPhotos() {
  // Decoding threads are never joined: the decoder is never destroyed either.
  static auto* photos = new story::CarriedPhotos(
      std::string(GiftFolder()),
      [](std::string_view name) { return content::GiftFile(name).Bytes(); },
      platform::Services().Photos());
  return *photos;
}

std::optional<std::string> GiftName() {
  // HasGift is asked first, so that nothing is parsed when no gift is carried.
  if (!HasGift() || !Reading().story) return std::nullopt;
  return Reading().story->name.text;
}

std::optional<forms::TBitmap> GiftPortrait(int width, int height) {
  if (!HasGift() || !Reading().story) return std::nullopt;
  platform::DecodedPhoto portrait = GiftPhotos().DecodePhoto(
      Reading().story->Portrait().path, width, height, platform::PhotoFit::Fill);
  // A portrait that cannot be decoded counts as none, with no error raised here.
  if (portrait.status != platform::DecodedPhoto::Status::Ok) return std::nullopt;
  return std::move(portrait.bitmap);
}

}  // namespace slideshow
