#pragma once
// Where the contents of a control go inside it: the images of a button glyph and the picture of
// a picture control. Every platform paints from these, so a glyph or a picture lands on the
// same pixels whichever draws it.

#include "forms/Controls.h"

namespace forms {

// How many images a glyph of this size holds side by side: as many as its width holds its
// height, when it holds it exactly and at most four times (normal, disabled, pressed, held
// down); otherwise the whole glyph is one image.
int GlyphImageCount(int width, int height);

// The part of the glyph a button shows when enabled or disabled (glyph pixels). A glyph without
// a disabled image shows its normal one either way.
TRect GlyphImageRect(int width, int height, bool enabled);

// Where a picture control shows its picture, in the control's own coordinates: over the whole
// control when stretched, else at the picture's own size, centred or at the top-left corner
// (the parts outside the control are cut off). Empty when it has no picture.
TRect PictureRect(const TImage& image);

// The part of the control (its own coordinates) that shows `area` of its picture (picture
// pixels), a pixel wider on every side for the smoothing of a scaled picture, cut to the
// control. The whole control when it has no picture.
TRect PictureAreaRect(const TImage& image, const TRect& area);

}  // namespace forms
