#include "platform/win32/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win32/Handles.h"
#include "platform/win32/TextLines.h"

namespace win32 {

int Text::DrawnWidth(const forms::TFont& font, const std::string& utf8) {
  const WindowDc screen(nullptr);
  return TextSize(screen.Get(), gdi_.FontFor(font, utf8), utf8).cx;
}

void Text::DrawCentred(forms::TBitmap& bitmap, const forms::TRect& box, const forms::TFont& font,
                       const std::string& utf8) {
  if (bitmap.PixelFormat() != forms::TPixelFormat::pf24bit) return;
  const int left = std::max(box.Left, 0), top = std::max(box.Top, 0);
  const int right = std::min(box.Left + box.Width, bitmap.Width());
  const int bottom = std::min(box.Top + box.Height, bitmap.Height());
  if (right <= left || bottom <= top) return;
  const int width = right - left, height = bottom - top;

  // The box's pixels go through a DIB section GDI draws on, and come back with the text over
  // them. Its rows are top-down and 24-bit, as the bitmap's are.
  const BITMAPINFO info = Gdi::TopDown24(width, height);
  void* bits = nullptr;
  const UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  const UniqueBitmap section(::CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dc || !section || !bits) return;
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  auto* rows = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < height; ++y)
    std::memcpy(rows + y * stride, bitmap.ScanLine(top + y) + 3 * left, 3 * width);

  {
    const Selected selectedBitmap(dc.Get(), section.Get());
    ::SetBkMode(dc.Get(), TRANSPARENT);
    ::SetTextColor(dc.Get(), Gdi::Colour(font.Color));
    // The section holds no more than the box's part of the bitmap: it cuts the line itself.
    const RECT r{box.Left - left, box.Top - top, box.Left - left + box.Width,
                 box.Top - top + box.Height};
    DrawCentredLine(dc.Get(), gdi_.FontFor(font, utf8), utf8, r,
                    DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_NOCLIP);
    ::GdiFlush();
  }
  for (int y = 0; y < height; ++y)
    std::memcpy(bitmap.ScanLine(top + y) + 3 * left, rows + y * stride, 3 * width);
}

}  // namespace win32
