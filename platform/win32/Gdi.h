#pragma once
// The fonts and brushes the windows paint with, made once and kept for the program's life, and
// the mapping from the form model's fonts and colours to GDI's.

#include "platform/win32/Win32Api.h"

#include <map>
#include <string>
#include <tuple>

#include "forms/Controls.h"
#include "platform/win32/Handles.h"

namespace win32 {

class Gdi {
 public:
  HFONT Font(const forms::TFont& font);
  // The font to draw `text` (UTF-8) in: the font itself when it has every character, else the
  // first face of a list that has them all, at the same size and style. Windows itself would
  // stand another face in for each missing character, but not every system that runs Windows
  // programs does (Wine 8 draws nothing, or boxes); one face for the whole line keeps the line
  // shaped and ordered as one.
  HFONT FontFor(const forms::TFont& font, const std::string& text);
  HBRUSH Brush(COLORREF colour);
  // A model colour as GDI takes it; system colours are looked up.
  static COLORREF Colour(forms::TColor colour);
  // The header of 24-bit rows stored top-down, as the form model's bitmaps hold them.
  static BITMAPINFO TopDown24(int width, int height);
  // The face that stands in for a font name of the forms' design.
  static std::string FaceFor(const std::string& designName);

 private:
  using FontKey = std::tuple<std::string, int, bool, bool, bool>;
  std::map<FontKey, UniqueFont> fonts_;
  std::map<COLORREF, UniqueBrush> brushes_;
  UniqueMemoryDc coverage_;  // where fonts are asked for their glyphs
};

}  // namespace win32
