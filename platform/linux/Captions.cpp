#include "platform/linux/Captions.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>

#include "platform/linux/Fonts.h"

namespace linuxos {

Captions::Captions() {
  context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // Laid out as on the image surfaces the rows are drawn into, whatever surface shows them
  // later: a caption keeps one size from the first measure to every strip painted.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_surface_get_font_options(surface, options);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  cairo_surface_destroy(surface);
  scratch_ = pango_layout_new(context_);
}

Captions::~Captions() {
  for (auto& [label, entry] : entries_) g_object_unref(entry.layout);
  for (auto& [key, face] : faces_) pango_font_description_free(face.description);
  g_object_unref(scratch_);
  g_object_unref(context_);
}

const Captions::Face& Captions::FaceOf(const forms::TFont& font) {
  Face& face = faces_[FaceKey{font.Name, font.Height, font.Bold, font.Italic}];
  if (face.description) return face;
  // The families in order of preference; fontconfig takes the first it has, and finds others
  // for the characters it lacks.
  std::string families;
  for (const std::string& family : FamiliesFor(font.Name))
    families += (families.empty() ? "" : ",") + family;
  const int height = std::max(font.Height, 1);
  face.description = pango_font_description_new();
  pango_font_description_set_family(face.description, families.c_str());
  pango_font_description_set_weight(face.description,
                                    font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(face.description,
                                   font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(face.description, height * PANGO_SCALE);

  // The line and the underline come from the font's own face, not from the faces that stand in.
  face.underlinePosition = height / 10.0;
  face.underlineThickness = std::max(height / 14.0, 1.0);
  PangoFont* loaded = pango_context_load_font(context_, face.description);
  if (!loaded) return face;
  cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(loaded));
  cairo_font_extents_t extents{};
  cairo_scaled_font_extents(scaled, &extents);
  face.ascent = extents.ascent;
  face.descent = extents.descent;
  if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
    // In the face's own units below the baseline, the centre of the stroke.
    if (ft->units_per_EM > 0) {
      const double scale = double(height) / ft->units_per_EM;
      face.underlinePosition = -ft->underline_position * scale;
      face.underlineThickness = std::max(ft->underline_thickness * scale, 1.0);
    }
    cairo_ft_scaled_font_unlock_face(scaled);
  }
  g_object_unref(loaded);
  return face;
}

Captions::Measure Captions::LayOut(PangoLayout* layout, const forms::TFont& font,
                                   const std::string& utf8) {
  const Face& face = FaceOf(font);
  pango_layout_set_font_description(layout, face.description);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  const double shift = std::round(face.ascent) - double(pango_layout_get_baseline(layout)) /
                                                     PANGO_SCALE;
  Measure m;
  m.baseline = std::round(face.ascent);
  m.width = static_cast<int>(std::lround(double(logical.width) / PANGO_SCALE));
  m.height = std::max(static_cast<int>(std::ceil(face.ascent + face.descent)), 1);
  // Ink may stand out of the room a caption takes (a glyph's overhang, a taller face that
  // stands in).
  const double inkLeft = double(ink.x) / PANGO_SCALE, inkTop = double(ink.y) / PANGO_SCALE + shift;
  const double inkRight = inkLeft + double(ink.width) / PANGO_SCALE;
  const double inkBottom = inkTop + double(ink.height) / PANGO_SCALE;
  const bool inked = ink.width > 0 && ink.height > 0;
  const double x1 = inked ? std::min(0.0, inkLeft) : 0, y1 = inked ? std::min(0.0, inkTop) : 0;
  const double x2 = inked ? std::max<double>(m.width, inkRight) : m.width;
  const double y2 = inked ? std::max<double>(m.height, inkBottom) : m.height;
  m.drawn = forms::TRect{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                         static_cast<int>(std::ceil(x2) - std::floor(x1)),
                         static_cast<int>(std::ceil(y2) - std::floor(y1))};
  return m;
}

void Captions::Show(cairo_t* cr, PangoLayout* layout, const forms::TFont& font,
                    const Measure& m, double left, double top) {
  // The layout's baseline is its tallest face's; the caption's is its own font's.
  cairo_move_to(cr, left, top + m.baseline - double(pango_layout_get_baseline(layout)) / PANGO_SCALE);
  pango_cairo_show_layout(cr, layout);
  if (!font.Underline) return;
  const Face& face = FaceOf(font);
  const double y = std::round(top + m.baseline + face.underlinePosition -
                              face.underlineThickness / 2);
  cairo_rectangle(cr, left, y, m.width, std::round(face.underlineThickness));
  cairo_fill(cr);
}

void Captions::Load(const forms::TFont& font) { FaceOf(font); }

const Captions::Measure& Captions::Of(const forms::TLabel& label) {
  Entry& entry = entries_[&label];
  if (entry.layout && entry.text == label.Caption() && entry.font == label.Font())
    return entry.measure;
  if (!entry.layout) entry.layout = pango_layout_new(context_);
  entry.text = label.Caption();
  entry.font = label.Font();
  entry.measure = LayOut(entry.layout, entry.font, DisplayText(entry.text));
  return entry.measure;
}

void Captions::Draw(cairo_t* cr, const forms::TLabel& label, double left, double top) {
  const Measure& m = Of(label);
  const Entry& entry = entries_[&label];
  Show(cr, entry.layout, entry.font, m, left, top);
}

Captions::Measure Captions::Text(const forms::TFont& font, const std::string& utf8) {
  return LayOut(scratch_, font, utf8);
}

void Captions::DrawText(cairo_t* cr, const forms::TFont& font, const std::string& utf8,
                        double left, double top) {
  Show(cr, scratch_, font, LayOut(scratch_, font, utf8), left, top);
}

}  // namespace linuxos
