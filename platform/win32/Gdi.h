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
  HBRUSH Brush(COLORREF colour);
  // A model colour as GDI takes it; system colours are looked up.
  static COLORREF Colour(forms::TColor colour);
  // The face that stands in for a font name of the forms' design.
  static std::string FaceFor(const std::string& designName);

 private:
  using FontKey = std::tuple<std::string, int, bool, bool>;
  std::map<FontKey, UniqueFont> fonts_;
  std::map<COLORREF, UniqueBrush> brushes_;
};

}  // namespace win32
