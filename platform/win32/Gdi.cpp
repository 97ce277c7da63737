#include "platform/win32/Gdi.h"

#include <cstring>

namespace win32 {

namespace {
// The forms are designed in two bitmap faces that exist at a few sizes only; scaled they turn
// blocky. TrueType faces stand in: for the serif one a classic serif, for the sans one its
// TrueType twin of the same widths, so that texts fit where they were laid out. Where a face is
// missing, the family lets the system pick a look-alike (a serif for a serif).
struct Substitute {
  const char* design;
  const char* face;
  BYTE family;
  BYTE charset;
};
constexpr Substitute kSubstitutes[] = {
    {"MS Serif", "Times New Roman", FF_ROMAN, ANSI_CHARSET},
    {"MS Sans Serif", "Microsoft Sans Serif", FF_SWISS, DEFAULT_CHARSET},
    {"Times New Roman", "Times New Roman", FF_ROMAN, ANSI_CHARSET},
};

const Substitute* SubstituteFor(const std::string& name) {
  for (const Substitute& s : kSubstitutes)
    if (name == s.design) return &s;
  return nullptr;
}
}  // namespace

std::string Gdi::FaceFor(const std::string& designName) {
  const Substitute* s = SubstituteFor(designName);
  return s ? s->face : designName;
}

HFONT Gdi::Font(const forms::TFont& font) {
  const FontKey key{font.Name, font.Height, font.Bold, font.Underline};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.Get();

  const Substitute* s = SubstituteFor(font.Name);
  LOGFONTA lf{};
  lf.lfHeight = -font.Height;  // a character height: the em, internal leading excluded
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = font.Underline ? TRUE : FALSE;
  lf.lfCharSet = s ? s->charset : DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | (s ? s->family : FF_DONTCARE);
  const std::string face = FaceFor(font.Name);
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  UniqueFont created(::CreateFontIndirectA(&lf));
  HFONT result = created.Get();
  fonts_.emplace(key, std::move(created));
  return result;
}

HBRUSH Gdi::Brush(COLORREF colour) {
  auto it = brushes_.find(colour);
  if (it != brushes_.end()) return it->second.Get();
  UniqueBrush created(::CreateSolidBrush(colour));
  HBRUSH result = created.Get();
  brushes_.emplace(colour, std::move(created));
  return result;
}

COLORREF Gdi::Colour(forms::TColor colour) {
  // The model keeps system colours as 0x80000000 plus the system's colour index.
  if (colour & 0x80000000u) return ::GetSysColor(static_cast<int>(colour & 0xFFu));
  return static_cast<COLORREF>(colour & 0x00FFFFFFu);
}

}  // namespace win32
