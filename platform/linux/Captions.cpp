/*
 * Measures and draws single lines of text with cairo, on faces that fontconfig picks. Faces are
 * cached by family list and weight, and label measures by the label's address, so repainting an
 * unchanged label measures nothing again. Measuring uses a private one-pixel context, while
 * drawing goes to the caller's. Both set the font the same way and round the ascent to the same
 * baseline, so drawn text falls where its measure says.
 */
#include "platform/linux/Captions.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "platform/linux/Fonts.h"

namespace linuxos {

Captions::~Captions() {
  if (measuring_) cairo_destroy(measuring_);
  if (surface_) cairo_surface_destroy(surface_);
  for (auto& [key, face] : faces_) cairo_font_face_destroy(face);
}

cairo_t* Captions::Measuring() {
  if (!measuring_) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    measuring_ = cairo_create(surface_);
  }
  return measuring_;
}

cairo_font_face_t* Captions::FaceOf(const forms::TFont& font) {
  std::string key;
  const std::vector<std::string> families = FamiliesFor(font.Name);
  for (const std::string& family : families) key += family + ",";
  // A new key gives a null slot, held by reference and filled below; the face then belongs to
  // faces_ until the destructor. Fonts that differ only in height or underline share one.
  cairo_font_face_t*& face = faces_[{key, font.Bold}];
  if (face) return face;
  // The families in order of preference; fontconfig takes the first it has, and cairo matches
  // the pattern when the face is first used at a size.
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& family : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  face = cairo_ft_font_face_create_for_pattern(pattern);
  // The face keeps what it needs of the pattern, so this reference can go.
  FcPatternDestroy(pattern);
  return face;
}

void Captions::UseFont(cairo_t* cr, const forms::TFont& font) {
  cairo_set_font_face(cr, FaceOf(font));
  cairo_set_font_size(cr, std::max(font.Height, 1));
}

void Captions::Load(const forms::TFont& font) {
  cairo_t* cr = Measuring();
  UseFont(cr, font);
  cairo_font_extents_t extents;
  // Asking for the extents is what makes cairo match and load the face; the numbers are not used.
  cairo_font_extents(cr, &extents);
}

const Captions::Measure& Captions::Of(const forms::TLabel& label) {
  Entry& entry = entries_[&label];
  // A height of 0 marks a new entry, since Text gives at least 1. The reference returned outlives
  // the adding of other labels, but the next call after a change of caption or font overwrites
  // what it refers to.
  if (entry.measure.height > 0 && entry.text == label.Caption() && entry.font == label.Font())
    return entry.measure;
  entry.text = label.Caption();
  entry.font = label.Font();
  entry.utf8 = DisplayText(entry.text);
  entry.measure = Text(entry.font, entry.utf8);
  return entry.measure;
}

Captions::Measure Captions::Text(const forms::TFont& font, const std::string& utf8) {
  cairo_t* cr = Measuring();
  UseFont(cr, font);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  cairo_text_extents_t text;
  cairo_text_extents(cr, utf8.c_str(), &text);
  Measure m;
  m.baseline = std::round(extents.ascent);
  m.width = static_cast<int>(std::lround(text.x_advance));
  m.height = std::max(static_cast<int>(std::ceil(extents.ascent + extents.descent)), 1);
  // Ink may stand out of the room a caption takes (a glyph's overhang).
  const double x1 = std::min(0.0, text.x_bearing), y1 = std::min(0.0, m.baseline + text.y_bearing);
  const double x2 = std::max<double>(m.width, text.x_bearing + text.width);
  const double y2 = std::max<double>(m.height, m.baseline + text.y_bearing + text.height);
  // Rounded outwards to whole pixels: ink from -0.4 to 40.3 gives a left of -1 and a width of 42.
  m.drawn = forms::TRect{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                         static_cast<int>(std::ceil(x2) - std::floor(x1)),
                         static_cast<int>(std::ceil(y2) - std::floor(y1))};
  return m;
}

void Captions::DrawText(cairo_t* cr, const forms::TFont& font, const std::string& utf8,
                        double left, double top) {
  UseFont(cr, font);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  cairo_move_to(cr, left, top + std::round(extents.ascent));
  cairo_show_text(cr, utf8.c_str());
}

void Captions::Draw(cairo_t* cr, const forms::TLabel& label, double left, double top) {
  const Measure& m = Of(label);
  const Entry& entry = entries_[&label];
  UseFont(cr, entry.font);
  cairo_move_to(cr, left, top + m.baseline);
  cairo_show_text(cr, entry.utf8.c_str());
  if (!entry.font.Underline) return;
  // Where the face puts its underline, in its own units below the baseline.
  double position = entry.font.Height / 10.0, thickness = std::max(entry.font.Height / 14.0, 1.0);
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  if (FT_Face face = cairo_ft_scaled_font_lock_face(scaled)) {
    if (face->units_per_EM > 0) {
      const double scale = double(std::max(entry.font.Height, 1)) / face->units_per_EM;
      // Font units grow upwards, so a position below the baseline is negative and its sign is
      // turned: -256 in an em of 2048 at height 16 gives 2 pixels.
      position = -face->underline_position * scale;
      thickness = std::max(face->underline_thickness * scale, 1.0);
    }
    cairo_ft_scaled_font_unlock_face(scaled);
  }
  // The position is the middle of the line, so half the thickness comes off to reach its top edge.
  const double y = std::round(top + m.baseline + position - thickness / 2);
  cairo_rectangle(cr, left, y, m.width, std::round(thickness));
  cairo_fill(cr);
}

}  // namespace linuxos
