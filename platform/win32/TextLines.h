#pragma once
// One line of a caption through the wide text calls, which shape any script and let the system
// stand other fonts in for characters the selected one lacks.

#include "platform/win32/Win32Api.h"

#include <string>

namespace win32 {

// A caption as the wide calls take it. Captions are UTF-8; text that is not valid UTF-8 is read
// in the ANSI code page, as the narrow calls would have read it.
std::wstring CaptionText(const std::string& text);
// DrawTextW of the caption into `r`, in the selected font.
int DrawLine(HDC dc, const std::string& text, RECT& r, UINT format);
// DrawTextW of the caption centred across `r` by its width as TextSize measures it (a system's
// own centring may measure a line of joined letters unshaped), in `font`; cut at the edges of
// `r` unless `format` has DT_NOCLIP.
void DrawCentredLine(HDC dc, HFONT font, const std::string& text, const RECT& r, UINT format);
// The size of one line of text in a font.
SIZE TextSize(HDC dc, HFONT font, const std::string& text);
// The line height of a font.
int LineHeight(HDC dc, HFONT font);

}  // namespace win32
