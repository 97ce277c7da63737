#pragma once
// The photos of a story the program carries in its own data (one built in by make pet): the
// story names them by file name in a folder of its own, and each is decoded from its bytes by
// the platform's decoder.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace story {

class CarriedPhotos final : public platform::PhotoService {
 public:
  using Bytes = std::span<const unsigned char>;
  // The photo `name` of the story whose file is in `folder`, or empty bytes when there is none
  // of that name. What `find` gives must live as long as the program.
  using Finder = std::function<Bytes(std::string_view name)>;

  // `decoder` must outlive the program's run, as a platform's does.
  CarriedPhotos(std::string folder, Finder find, platform::PhotoService& decoder);

  // `path` is a photo's path as the reader resolved it against the story's folder; a path
  // outside that folder is not one of the story's photos, and is refused as unreadable.
  platform::DecodedPhoto DecodePhoto(const std::string& path, int boxWidth, int boxHeight,
                                     platform::PhotoFit fit) override;

 private:
  std::string folder_;
  Finder find_;
  platform::PhotoService& decoder_;
};

}  // namespace story
