#pragma once
// The forms' fonts on this system: Windows face names mapped to Debian's metric-compatible or
// look-alike faces, at the model's pixel heights (character height, internal leading excluded,
// which is the em size).

#include <string>
#include <vector>

#include "forms/Controls.h"

namespace linuxos {

// The families to try for a Windows face name, best first; the last is a generic one.
std::vector<std::string> FamiliesFor(const std::string& faceName);

// A caption as cairo and GTK take it: UTF-8. The forms hold ANSI text; bytes that are not
// valid UTF-8 are read as Windows-1252.
std::string DisplayText(const std::string& text);

// The same font as a CSS rule body, for GTK widgets.
std::string CssFor(const forms::TFont& font);

}  // namespace linuxos
