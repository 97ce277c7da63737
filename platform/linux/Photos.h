#pragma once
// Photos decoded with libjpeg-turbo and libpng, at the size they are shown: a JPEG through the
// decoder's own reduction (1/2, 1/4, 1/8) and then averaged down, a PNG averaged down row by
// row as it is read. Neither holds the photo at its full size.

#include "platform/Platform.h"

namespace linuxos {

class Photos final : public platform::PhotoService {
 public:
  platform::DecodedPhoto DecodePhoto(const std::string& path, int boxWidth, int boxHeight,
                                     platform::PhotoFit fit) override;
  platform::DecodedPhoto DecodePhotoBytes(std::span<const unsigned char> bytes,
                                          const std::string& name, int boxWidth, int boxHeight,
                                          platform::PhotoFit fit) override;
};

}  // namespace linuxos
