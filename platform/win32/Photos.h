#pragma once
// Photos decoded with the Windows Imaging Component, at the size they are shown: the imaging
// component's own scaler reduces the photo by a power of two while it decodes, and the rows that
// come out are averaged down to the box one at a time, so the photo is never held at full size.

#include "platform/Platform.h"

namespace win32 {

class Photos final : public platform::PhotoService {
 public:
  platform::DecodedPhoto DecodePhoto(const std::string& path, int boxWidth, int boxHeight,
                                     platform::PhotoFit fit) override;
  platform::DecodedPhoto DecodePhotoBytes(std::span<const unsigned char> bytes,
                                          const std::string& name, int boxWidth, int boxHeight,
                                          platform::PhotoFit fit) override;
};

}  // namespace win32
