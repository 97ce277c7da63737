#pragma once
// Push buttons with a glyph beside the caption, drawn for WM_DRAWITEM.

#include "platform/win32/Win32Api.h"

#include "forms/Controls.h"
#include "platform/win32/Gdi.h"

namespace win32 {

void DrawGlyphButton(const DRAWITEMSTRUCT& item, const forms::TBitBtn& button, Gdi& gdi);

}  // namespace win32
