#include "platform/win32/TextLines.h"

#include <usp10.h>

#include <algorithm>

#include "platform/win32/Handles.h"

namespace win32 {

std::wstring CaptionText(const std::string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  UINT codePage = CP_UTF8;
  int size = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (size <= 0) {
    codePage = CP_ACP;
    size = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
  return wide;
}

int DrawLine(HDC dc, const std::string& text, RECT& r, UINT format) {
  const std::wstring wide = CaptionText(text);
  return ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format);
}

void DrawCentredLine(HDC dc, HFONT font, const std::string& text, const RECT& r, UINT format) {
  const SIZE size = TextSize(dc, font, text);
  const SavedDc saved(dc);
  if (!(format & DT_NOCLIP)) ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  const Selected selected(dc, font);
  const int left = r.left + (r.right - r.left - size.cx) / 2;
  RECT line{left, r.top, left + size.cx, r.bottom};
  DrawLine(dc, text, line, (format & ~DT_CENTER) | DT_LEFT | DT_NOCLIP);
}

SIZE TextSize(HDC dc, HFONT font, const std::string& text) {
  const Selected selected(dc, font);
  RECT r{0, 0, 0, 0};
  DrawLine(dc, text, r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  SIZE size{r.right - r.left, r.bottom - r.top};
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) return size;
  // Other scripts are as wide as their shaped glyphs (joined Arabic is narrower than its
  // letters alone), which not every system's measure of a line takes in: Uniscribe's does.
  const std::wstring wide = CaptionText(text);
  const int length = static_cast<int>(wide.size());
  SCRIPT_STRING_ANALYSIS analysis = nullptr;
  if (SUCCEEDED(::ScriptStringAnalyse(dc, wide.c_str(), length, length * 3 / 2 + 16, -1,
                                      SSA_GLYPHS, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &analysis))) {
    if (const SIZE* shaped = ::ScriptString_pSize(analysis)) size.cx = shaped->cx;
    ::ScriptStringFree(&analysis);
  }
  return size;
}

int LineHeight(HDC dc, HFONT font) {
  const Selected selected(dc, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

}  // namespace win32
