#pragma once
// The forms' fonts on this system: Windows face names mapped to Debian's metric-compatible or
// look-alike faces, at the model's pixel heights (character height, internal leading excluded,
// which is Pango's em size).

#include <pango/pango.h>

#include <memory>
#include <string>

#include "forms/Controls.h"

namespace linuxos {

// A Pango family list for a Windows face name.
std::string FamilyFor(const std::string& faceName);

struct FontDescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

FontDescription Describe(const forms::TFont& font);

// A caption as Pango and GTK take it: UTF-8. The forms hold ANSI text; bytes that are not
// valid UTF-8 are read as Windows-1252.
std::string DisplayText(const std::string& text);

// The same font as a CSS rule body, for GTK widgets.
std::string CssFor(const forms::TFont& font);

}  // namespace linuxos
