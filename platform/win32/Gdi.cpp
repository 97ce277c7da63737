#include "platform/win32/Gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/TextLines.h"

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

// Faces that cover other scripts, best first: Windows' own (Latin, Greek, Cyrillic, Arabic and
// Hebrew; then Japanese, Chinese and Korean), then those of Linux systems that run Windows
// programs.
constexpr const char* kFallbackFaces[] = {
    "Segoe UI",    "Tahoma",          "Yu Gothic UI", "Meiryo UI",       "MS UI Gothic",
    "Microsoft YaHei UI", "Microsoft JhengHei UI", "Malgun Gothic", "SimSun", "DejaVu Sans",
    "Noto Sans CJK JP",
};

// Whether the font has a glyph for each character of `text` that is drawn.
bool Covers(HDC dc, HFONT font, const std::wstring& text) {
  std::wstring drawn;
  for (const wchar_t c : text)
    if (c >= 0x20 && !(c >= 0x200B && c <= 0x200F) && !(c >= 0x202A && c <= 0x202E)) drawn += c;
  if (drawn.empty()) return true;
  const Selected selected(dc, font);
  std::vector<WORD> glyphs(drawn.size());
  if (::GetGlyphIndicesW(dc, drawn.c_str(), static_cast<int>(drawn.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
    return true;
  for (const WORD glyph : glyphs)
    if (glyph == 0xFFFF) return false;
  return true;
}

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
  const FontKey key{font.Name, font.Height, font.Bold, font.Underline, font.Italic};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.Get();

  const Substitute* s = SubstituteFor(font.Name);
  LOGFONTA lf{};
  lf.lfHeight = -font.Height;  // a character height: the em, internal leading excluded
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = font.Underline ? TRUE : FALSE;
  lf.lfItalic = font.Italic ? TRUE : FALSE;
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

HFONT Gdi::FontFor(const forms::TFont& font, const std::string& text) {
  HFONT own = Font(font);
  // Plain ASCII is in every face.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) return own;
  if (!coverage_) coverage_.Reset(::CreateCompatibleDC(nullptr));
  const std::wstring wide = CaptionText(text);
  if (Covers(coverage_.Get(), own, wide)) return own;
  for (const char* face : kFallbackFaces) {
    forms::TFont other = font;
    other.Name = face;
    HFONT candidate = Font(other);
    if (Covers(coverage_.Get(), candidate, wide)) return candidate;
  }
  return own;
}

HBRUSH Gdi::Brush(COLORREF colour) {
  auto it = brushes_.find(colour);
  if (it != brushes_.end()) return it->second.Get();
  UniqueBrush created(::CreateSolidBrush(colour));
  HBRUSH result = created.Get();
  brushes_.emplace(colour, std::move(created));
  return result;
}

BITMAPINFO Gdi::TopDown24(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

COLORREF Gdi::Colour(forms::TColor colour) {
  // The model keeps system colours as 0x80000000 plus the system's colour index.
  if (colour & 0x80000000u) return ::GetSysColor(static_cast<int>(colour & 0xFFu));
  return static_cast<COLORREF>(colour & 0x00FFFFFFu);
}

}  // namespace win32
