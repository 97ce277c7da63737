/*
 * Draws a push button with an optional picture left of its caption, in the state Windows reports
 * in the DRAWITEMSTRUCT. DrawGlyphButton works from the outside in: dark frame, button face,
 * glyph, caption, focus rectangle. A bitmap goes through DrawGlyphImage, and a button without one
 * but of a non-custom kind through DrawStandardGlyph. Glyph and caption are centred as one block,
 * so both are measured before either is drawn.
 */
#include "platform/win32/GlyphButton.h"

#include <vector>

#include "forms/Geometry.h"
#include "platform/win32/FormPainter.h"
#include "platform/win32/Handles.h"

namespace win32 {

namespace {
constexpr int kGlyphSpacing = 4;  // between the glyph and the caption
// The points in DrawStandardGlyph are laid out for a square of this size; change them together.
constexpr int kStandardGlyphSize = 18;

// Draws the part `image` of the glyph; its bottom-left pixel's colour is transparent and shows
// the button face.
void DrawGlyphImage(HDC dc, const forms::TBitmap& glyph, const forms::TRect& image, int x, int y) {
  const int w = image.Width, h = image.Height;
  // Read from the whole bitmap, not from `image`, so the parts for different states share one
  // transparent colour.
  const forms::TRgb transparent = glyph.Pixel(0, glyph.Height() - 1);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // Bitmap rows are padded to a multiple of four bytes: 18 pixels take 54 bytes and a stride of
  // 56.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> rows(static_cast<std::size_t>(stride) * h);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      forms::TRgb c = glyph.Pixel(image.Left + col, image.Top + row);
      if (c == transparent) c = forms::TRgb{GetRValue(face), GetGValue(face), GetBValue(face)};
      BYTE* p = rows.data() + static_cast<std::size_t>(row) * stride + col * 3;
      // GDI expects 24-bit pixels as blue, green, red.
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
  const BITMAPINFO info = Gdi::TopDown24(w, h);
  ::SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), rows.data(), &info, DIB_RGB_COLORS);
}

// The standard glyphs of the OK and Cancel kinds: a green check mark and a red cross.
void DrawStandardGlyph(HDC dc, forms::TBitBtnKind kind, bool enabled, int x, int y) {
  const COLORREF colour = !enabled                           ? ::GetSysColor(COLOR_GRAYTEXT)
                          : kind == forms::TBitBtnKind::bkOK ? RGB(0, 128, 0)
                                                             : RGB(192, 0, 0);
  // Declared before `selected` and so destroyed after it: a pen must not be deleted while a
  // context holds it.
  const UniquePen pen(::CreatePen(PS_SOLID, 2, colour));
  const Selected selected(dc, pen.Get());
  if (kind == forms::TBitBtnKind::bkOK) {
    const POINT check[] = {{x + 3, y + 9}, {x + 7, y + 13}, {x + 15, y + 4}};
    ::Polyline(dc, check, 3);
  } else {
    const POINT down[] = {{x + 4, y + 4}, {x + 14, y + 14}};
    const POINT up[] = {{x + 14, y + 4}, {x + 4, y + 14}};
    ::Polyline(dc, down, 2);
    ::Polyline(dc, up, 2);
  }
}
}  // namespace

void DrawGlyphButton(const DRAWITEMSTRUCT& item, const forms::TBitBtn& button, Gdi& gdi) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;

  // The default button (and the focused one) carries the dark outer frame.
  if (button.Default || focused) {
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::InflateRect(&r, -1, -1);
  }
  ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

  // A bitmap of zero height still rules out the standard glyph; such a button shows its caption
  // alone.
  const bool standard = !button.Glyph && button.Kind != forms::TBitBtnKind::bkCustom;
  int glyphWidth = 0, glyphHeight = 0;
  forms::TRect image;
  if (button.Glyph && button.Glyph->Height() > 0) {
    image = forms::GlyphImageRect(button.Glyph->Width(), button.Glyph->Height(), enabled);
    glyphWidth = image.Width;
    glyphHeight = image.Height;
  } else if (standard) {
    glyphWidth = glyphHeight = kStandardGlyphSize;
  }
  const std::string& caption = button.Caption();
  HFONT font = gdi.FontFor(button.Font(), caption);
  const SIZE text = TextSize(dc, font, caption);
  const int gap = glyphWidth > 0 && !caption.empty() ? kGlyphSpacing : 0;
  const int shift = pushed ? 1 : 0;
  // With r from 1 to 74, a glyph of 18, a gap of 4 and a text of 31, the block is 53 wide and
  // starts at 1 + (73 - 53) / 2 = 11, or at 12 while pushed.
  int x = r.left + (r.right - r.left - (glyphWidth + gap + text.cx)) / 2 + shift;
  const int middle = (r.top + r.bottom) / 2 + shift;

  if (button.Glyph && glyphWidth > 0) {
    DrawGlyphImage(dc, *button.Glyph, image, x, middle - glyphHeight / 2);
  } else if (standard) {
    DrawStandardGlyph(dc, button.Kind, enabled, x, middle - glyphHeight / 2);
  }
  x += glyphWidth + gap;

  const Selected selected(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // The bottom is the top plus the full height, so odd heights lose nothing: 13 runs from middle -
  // 6 to middle + 7.
  RECT textRect{x, middle - text.cy / 2, x + text.cx, middle - text.cy / 2 + text.cy};
  DrawLine(dc, caption, textRect, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);

  // Taken from r without the pushed shift, so the focus rectangle stays put while glyph and
  // caption move.
  if (focused) {
    RECT focus = r;
    ::InflateRect(&focus, -3, -3);
    ::DrawFocusRect(dc, &focus);
  }
}

}  // namespace win32
