#pragma once
// What every platform's photo decoder does with the rows it decodes: place them
// in the box, scale them down by averaging, and turn them upright, as they
// come; and how it reports a photo it refuses.

#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "story/AreaScaler.h"
#include "story/PhotoLayout.h"

namespace story {

platform::DecodedPhoto PhotoRefusal(platform::DecodedPhoto::Status status,
                                    const std::string &path,
                                    const std::string &why);

// Checked from the file's header, before a pixel is decoded.
inline bool TooManyPixels(std::uint64_t width, std::uint64_t height) {
  return width * height > platform::kMaxPhotoPixels;
}

// The photo's rows, in the order the file stores them, scaled to its place in
// the box and turned upright there as they come.
class PhotoPainter {
public:
  PhotoPainter(int boxWidth, int boxHeight, bool fill, PhotoSize stored,
               int orientation);

  // The largest power-of-two reduction that still leaves at least one source
  // pixel for each pixel shown, so the averaging that follows has full detail
  // to work from.
  int Reduction() const;
  // The scaler for a decoded source of `width` x `height` (the stored size,
  // reduced); it takes rows of RGB bytes.
  AreaScaler Scaler(int width, int height);
  platform::DecodedPhoto Done(int reduction);

private:
  void Put(int y, const std::uint8_t *rgb);

  int orientation_;
  PhotoSize stored_, target_;
  double cropWidth_ = 0, cropHeight_ = 0;
  platform::DecodedPhoto photo_;
};

} // namespace story
