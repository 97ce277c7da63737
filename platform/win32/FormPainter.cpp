#include "platform/win32/FormPainter.h"

#include <algorithm>

#include "forms/Geometry.h"
#include "platform/win32/Handles.h"

namespace win32 {

namespace {
// A rectangle of a control's own coordinates on the form.
RECT OnForm(const forms::TControl& control, const forms::TRect& r) {
  const int left = control.FormLeft() + r.Left, top = control.FormTop() + r.Top;
  return RECT{left, top, left + r.Width, top + r.Height};
}

// A DIB header that describes the bitmap's rows as they are stored: top-down, hence the
// negative height.
struct DibHeader {
  BITMAPINFOHEADER header;
  RGBQUAD palette[2];
};
DibHeader HeaderFor(const forms::TBitmap& bitmap) {
  DibHeader dib{};
  dib.header.biSize = sizeof(BITMAPINFOHEADER);
  dib.header.biWidth = bitmap.Width();
  dib.header.biHeight = -bitmap.Height();
  dib.header.biPlanes = 1;
  dib.header.biCompression = BI_RGB;
  if (bitmap.PixelFormat() == forms::TPixelFormat::pf1bit) {
    dib.header.biBitCount = 1;
    dib.header.biClrUsed = 2;
    for (int i = 0; i < 2; ++i) {
      const forms::TRgb c = bitmap.Palette()[i];
      dib.palette[i] = RGBQUAD{c.b, c.g, c.r, 0};
    }
  } else {
    dib.header.biBitCount = 24;
  }
  return dib;
}

void PaintImage(HDC dc, forms::TImage& image) {
  if (!image.Picture || image.Picture->Width() <= 0 || image.Picture->Height() <= 0) return;
  // A picture that is not a bitmap yet (a JPEG) is decoded into one the first time it shows.
  const forms::TBitmap& bitmap = image.Bitmap();
  const RECT dest = OnForm(image, forms::PictureRect(image));
  const RECT bounds = ControlRect(image);
  const SavedDc saved(dc);
  ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  const DibHeader dib = HeaderFor(bitmap);
  ::SetStretchBltMode(dc, HALFTONE);
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  // The whole picture every time: the clip box limits the work to what needs painting, and
  // every band of a wipe comes out exactly as the whole picture would.
  ::StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0,
                  bitmap.Width(), bitmap.Height(), bitmap.ScanLine(0),
                  reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY);
}

void PaintLabel(HDC dc, const forms::TLabel& label, Gdi& gdi) {
  RECT r = ControlRect(label);
  ::FillRect(dc, &r, gdi.Brush(Gdi::Colour(label.Color)));
  if (label.Caption().empty()) return;
  HFONT font = gdi.FontFor(label.Font(), label.Caption());
  const Selected selected(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, Gdi::Colour(label.Font().Color));
  // One line, clipped to the label: a caption wider than its band is cut at both ends. A label
  // sized to its text has nothing to cut, and a glyph that overhangs the measured width stays.
  const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | (label.AutoSize ? DT_NOCLIP : 0);
  if (label.Alignment == forms::TAlignment::taCenter)
    DrawCentredLine(dc, font, label.Caption(), r, format);
  else
    DrawLine(dc, label.Caption(), r, format | DT_LEFT);
}

void PaintRadioGroupFrame(HDC dc, const forms::TRadioGroup& group, Gdi& gdi) {
  const RECT r = ControlRect(group);
  ::FillRect(dc, &r, gdi.Brush(Gdi::Colour(group.Color)));
  HFONT captionFont = gdi.FontFor(group.Font(), group.Caption());
  const Selected font(dc, captionFont);
  const int lineHeight = LineHeight(dc, gdi.Font(group.Font()));
  RECT frame = r;
  frame.top += lineHeight / 2;
  ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (group.Caption().empty()) return;
  const SIZE text = TextSize(dc, captionFont, group.Caption());
  RECT caption{r.left + 8, r.top, r.left + 8 + text.cx + 2, r.top + lineHeight};
  ::FillRect(dc, &caption, gdi.Brush(Gdi::Colour(group.Color)));
  ::SetBkMode(dc, TRANSPARENT);
  // A disabled group's caption is greyed, as its items are by the system.
  ::SetTextColor(dc, group.Enabled() ? Gdi::Colour(group.Font().Color)
                                     : ::GetSysColor(COLOR_GRAYTEXT));
  DrawLine(dc, group.Caption(), caption, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_TOP);
}

void PaintChildren(HDC dc, const forms::TWinControl& container, Gdi& gdi, const RECT& clip);

void PaintPanel(HDC dc, const forms::TPanel& panel, Gdi& gdi, const RECT& clip) {
  RECT r = ControlRect(panel);
  ::FillRect(dc, &r, gdi.Brush(Gdi::Colour(panel.Color)));
  if (panel.Bevelled) ::DrawEdge(dc, &r, BDR_RAISEDINNER | BDR_SUNKENOUTER, BF_RECT);
  const SavedDc saved(dc);
  ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  PaintChildren(dc, panel, gdi, clip);
}

void PaintChildren(HDC dc, const forms::TWinControl& container, Gdi& gdi, const RECT& clip) {
  // Controls later in the list lie on top, so they paint last.
  for (forms::TControl* control : container.Controls()) {
    if (!control->Visible()) continue;
    RECT r = ControlRect(*control), overlap;
    if (!::IntersectRect(&overlap, &r, &clip)) continue;
    if (auto* label = dynamic_cast<forms::TLabel*>(control)) {
      PaintLabel(dc, *label, gdi);
    } else if (auto* image = dynamic_cast<forms::TImage*>(control)) {
      PaintImage(dc, *image);
    } else if (auto* panel = dynamic_cast<forms::TPanel*>(control)) {
      PaintPanel(dc, *panel, gdi, clip);
    } else if (auto* group = dynamic_cast<forms::TRadioGroup*>(control)) {
      PaintRadioGroupFrame(dc, *group, gdi);
    }
    // Buttons are native windows; the script list is never shown.
  }
}
}  // namespace

RECT ControlRect(const forms::TControl& control) {
  const int left = control.FormLeft(), top = control.FormTop();
  return RECT{left, top, left + control.Width(), top + control.Height()};
}

RECT PictureAreaOnForm(const forms::TImage& image, const forms::TRect& area) {
  return OnForm(image, forms::PictureAreaRect(image, area));
}

void PaintForm(HDC dc, forms::TForm& form, Gdi& gdi) {
  RECT clip;
  if (::GetClipBox(dc, &clip) == NULLREGION) return;
  ::FillRect(dc, &clip, gdi.Brush(Gdi::Colour(form.Color)));
  PaintChildren(dc, form, gdi, clip);
}

std::vector<RECT> RadioItemRects(const forms::TRadioGroup& group, int lineHeight) {
  const int count = static_cast<int>(group.Items.size());
  std::vector<RECT> rects;
  if (count == 0) return rects;
  const int columns = std::max(group.Columns, 1);
  const int rows = (count + columns - 1) / columns;
  const int itemWidth = (group.Width() - 10) / columns;
  const int spare = group.Height() - lineHeight - 5;
  const int itemHeight = spare / rows;
  const int topMargin = lineHeight + 1 + (spare % rows) / 2;
  for (int i = 0; i < count; ++i) {
    const int left = (i / rows) * itemWidth + 8;
    const int top = (i % rows) * itemHeight + topMargin;
    rects.push_back(RECT{left, top, left + itemWidth, top + itemHeight});
  }
  return rects;
}

}  // namespace win32
