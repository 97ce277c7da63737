/*
 * Measures text and draws it centred on a bitmap, both through one Captions object, so the width
 * reported is the width used for centring. Drawing copies the visible part of the box to a cairo
 * surface, paints over it and copies it back, so the text lands on the picture already there.
 */
#include "platform/linux/Text.h"

#include <cstdint>

#include "platform/linux/Fonts.h"
#include "platform/linux/Rects.h"

namespace linuxos {

int Text::DrawnWidth(const forms::TFont& font, const std::string& utf8) {
  return captions_.Text(font, DisplayText(utf8)).width;
}

void Text::DrawCentred(forms::TBitmap& bitmap, const forms::TRect& box, const forms::TFont& font,
                       const std::string& utf8) {
  if (bitmap.PixelFormat() != forms::TPixelFormat::pf24bit) return;
  // Clipping keeps ScanLine and the byte offsets inside the bitmap: a box with Left -10 and Width
  // 50 leaves an area from 0, 40 wide.
  const forms::TRect area = Intersection(box, forms::TRect{0, 0, bitmap.Width(), bitmap.Height()});
  if (area.Width <= 0 || area.Height <= 0) return;
  // The box's pixels go through a surface cairo draws on, and come back with the text over them.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.Width, area.Height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < area.Height; ++y) {
    const std::uint8_t* in = bitmap.ScanLine(area.Top + y) + 3 * area.Left;
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    // Blue, green, red bytes become one word: 10 20 30 (hex) gives 0x302010.
    for (int x = 0; x < area.Width; ++x, in += 3)
      out[x] = std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
  }
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(surface);

  const std::string text = DisplayText(utf8);
  const Captions::Measure m = captions_.Text(font, text);
  cairo_t* cr = cairo_create(surface);
  // From here on drawing uses bitmap coordinates, so a clipped box doesn't shift the text.
  cairo_translate(cr, -area.Left, -area.Top);
  const forms::TColor colour = font.Color & 0x80000000u ? 0 : font.Color;  // system: the text's
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
  // Centred in the whole box, not the clipped area; a text of 120 in a box of 100 starts 10 to the
  // left.
  captions_.DrawText(cr, font, text, box.Left + (box.Width - m.width) / 2,
                     box.Top + (box.Height - m.height) / 2);
  cairo_destroy(cr);

  // Pending drawing must reach the memory before it is read directly.
  cairo_surface_flush(surface);
  for (int y = 0; y < area.Height; ++y) {
    std::uint8_t* out = bitmap.ScanLine(area.Top + y) + 3 * area.Left;
    const auto* in = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < area.Width; ++x, out += 3) {
      out[0] = in[x] & 0xFF;
      out[1] = (in[x] >> 8) & 0xFF;
      out[2] = (in[x] >> 16) & 0xFF;
    }
  }
  cairo_surface_destroy(surface);
}

}  // namespace linuxos
