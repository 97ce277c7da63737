/*
 * Serves photos from memory by turning a path back into a file name. The bytes found under that
 * name go to the wrapped decoder, with the path passed along. A path outside the folder and a name
 * without data both end as empty bytes, refused before decoding.
 */
#include "story/CarriedPhotos.h"

#include <optional>

#include "story/PhotoPainter.h"

namespace story {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The file name that `path` gives in `folder` itself, or nullopt for any other path.
std::optional<std::string_view> NameIn(std::string_view folder, std::string_view path) {
  // The + 2 demands a separator and at least one character after it: for folder "pets", "pets/a"
  // (6) passes and "pets/" (5) does not.
  if (!path.starts_with(folder) || path.size() < folder.size() + 2 || !IsSeparator(path[folder.size()]))
    return std::nullopt;
  const std::string_view name = path.substr(folder.size() + 1);
  for (const char c : name)
    if (IsSeparator(c)) return std::nullopt;
  return name;
}

}  // namespace

CarriedPhotos::CarriedPhotos(std::string folder, Finder find, platform::PhotoService& decoder)
    : folder_(std::move(folder)), find_(std::move(find)), decoder_(decoder) {}

platform::DecodedPhoto CarriedPhotos::DecodePhoto(const std::string& path, int boxWidth,
                                                  int boxHeight, platform::PhotoFit fit) {
  const auto name = NameIn(folder_, path);
  const Bytes bytes = name ? find_(*name) : Bytes{};
  if (bytes.empty())
    return PhotoRefusal(platform::DecodedPhoto::Status::Unreadable, path,
                        "the program carries no such photo");
  return decoder_.DecodePhotoBytes(bytes, path, boxWidth, boxHeight, fit);
}

}  // namespace story
