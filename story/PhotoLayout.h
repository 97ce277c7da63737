#pragma once
// Where a photo goes in the box it is shown in, and which way up: the geometry every platform's
// decoder shares, whatever library decodes the pixels.

#include "forms/Controls.h"

namespace story {

struct PhotoSize {
  int width = 0, height = 0;
  bool operator==(const PhotoSize&) const = default;
};

// EXIF orientations 5 to 8 store the picture turned a quarter: its rows are shown as columns.
bool SwapsSides(int orientation);
PhotoSize ShownSize(PhotoSize stored, int orientation);

struct PhotoPixel {
  int x = 0, y = 0;
  bool operator==(const PhotoPixel&) const = default;
};
// Where the stored pixel (x, y) of a picture of `stored` size lands once the picture is shown
// upright; an orientation outside 1 to 8 is taken as 1.
PhotoPixel ShownPixel(int orientation, PhotoSize stored, int x, int y);

struct PhotoPlacement {
  forms::TRect area;  // where the photo lies in the box; the rest of the box is black
  // The part of the photo shown there, centred on the photo, in the photo's own pixels.
  double cropWidth = 0, cropHeight = 0;
};
// A photo of `shown` size in `box`, its proportions kept: whole and centred with black bars
// (`fill` false), or covering the box with the overflow cut evenly from both sides.
PhotoPlacement PlacePhoto(PhotoSize shown, PhotoSize box, bool fill);

}  // namespace story
