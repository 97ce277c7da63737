#include "slideshow/Gift.h"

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
  return path.substr(0, path.rfind('/'));
}

}  // namespace

bool HasGift() { return content::GiftFile(content::kGiftStoryFile).size != 0; }

story::Story ReadGift() {
  return story::ParseStory(TextOf(content::GiftFile(content::kGiftStoryFile)), kGiftStoryPath);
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
  if (!HasGift()) return std::nullopt;
  try {
    return ReadGift().name.text;
  } catch (const story::StoryProblem&) {
    return std::nullopt;
  }
}

std::optional<forms::TBitmap> GiftPortrait(int width, int height) {
  if (!HasGift()) return std::nullopt;
  try {
    platform::DecodedPhoto portrait =
        GiftPhotos().DecodePhoto(ReadGift().Portrait().path, width, height, platform::PhotoFit::Fill);
    if (portrait.status != platform::DecodedPhoto::Status::Ok) return std::nullopt;
    return std::move(portrait.bitmap);
  } catch (const story::StoryProblem&) {
    return std::nullopt;
  }
}

}  // namespace slideshow
