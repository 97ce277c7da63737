#pragma once
// Painting a form's own controls with GDI (labels, pictures, panels and the frames of radio
// groups) where the form model places them. Buttons and radio buttons are native windows that
// paint themselves.

#include "platform/win32/Win32Api.h"

#include <string>
#include <vector>

#include "forms/Form.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/TextLines.h"

namespace win32 {

// Where a control lies on its form's client area.
RECT ControlRect(const forms::TControl& control);
// The part of the form that shows `area` of a picture control's picture (forms::PictureAreaRect
// on the form).
RECT PictureAreaOnForm(const forms::TImage& image, const forms::TRect& area);

// Paints every control of the form that intersects the device context's clip box.
void PaintForm(HDC dc, forms::TForm& form, Gdi& gdi);

// Where the items of a radio group lie, in the group's own coordinates, given the line height
// of its font: columns filled top-down, the rows sharing the height below the caption.
std::vector<RECT> RadioItemRects(const forms::TRadioGroup& group, int lineHeight);

}  // namespace win32
