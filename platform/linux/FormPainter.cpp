/*
 * Draws a form's labels, pictures and panels with cairo, back to front, and works out which parts
 * of the form they touch. Paint fills the background and hands over to PaintChildren, which is
 * entered again through PaintPanel for nested panels. Pictures are drawn from a cache of converted
 * surfaces, so a change to a picture's own pixels shows only after Update has converted the
 * changed part. Apart from that path, PlainPictureAt and CopyRows give a caller the pixels of an
 * unscaled picture without going through cairo.
 */
#include "platform/linux/FormPainter.h"

#include <algorithm>

#include "forms/Geometry.h"
#include "platform/linux/Rects.h"
#include "platform/linux/Timings.h"

namespace linuxos {

namespace {
// A colour with this bit set names a system colour; its lower bytes are then no red, green and
// blue values.
constexpr forms::TColor kSystemColorFlag = 0x80000000;

// Edges that merely touch do not count: a control at 10 with width 5 ends at 15 and does not meet
// a clip that starts at 15. Empty controls meet nothing.
bool Meets(const forms::TRect& r, double x1, double y1, double x2, double y2) {
  return r.Width > 0 && r.Height > 0 && r.Left < x2 && r.Left + r.Width > x1 && r.Top < y2 &&
         r.Top + r.Height > y1;
}

// The bitmap behind a picture, drawn into `scratch` when the picture is not a bitmap itself.
const forms::TBitmap& BitmapOf(const forms::TGraphic& graphic, forms::TBitmap& scratch) {
  if (auto* bitmap = dynamic_cast<const forms::TBitmapGraphic*>(&graphic)) return bitmap->Bitmap();
  scratch = forms::TBitmap(graphic.Width(), graphic.Height());
  graphic.DrawOnto(scratch);
  return scratch;
}

// Copies one part of the bitmap to the same place on the surface, as 32-bit pixels with red above
// green above blue. The part is clipped to the bitmap's size alone, so the surface must be an
// image surface at least as large.
void Convert(const forms::TBitmap& from, cairo_surface_t* to, int left, int top, int width,
             int height) {
  // cairo requires a flush before its pixels are touched directly, and the mark-dirty call below
  // afterwards, or it may go on using stale contents.
  cairo_surface_flush(to);
  unsigned char* data = cairo_image_surface_get_data(to);
  const int stride = cairo_image_surface_get_stride(to);
  // The far edges must be worked out before left and top are clamped. With left -5 and width 20
  // the part ends at 15; clamping first would stretch it to 20.
  const int x2 = std::min(left + width, from.Width()), y2 = std::min(top + height, from.Height());
  left = std::max(left, 0);
  top = std::max(top, 0);
  for (int y = top; y < y2; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    if (from.PixelFormat() == forms::TPixelFormat::pf24bit) {
      const std::uint8_t* in = from.ScanLine(y) + left * 3;
      for (int x = left; x < x2; ++x, in += 3)
        out[x] = 0xFF000000u | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
    } else {
      for (int x = left; x < x2; ++x) {
        const forms::TRgb c = from.Pixel(x, y);
        out[x] = 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
      }
    }
  }
  cairo_surface_mark_dirty_rectangle(to, left, top, std::max(x2 - left, 0),
                                     std::max(y2 - top, 0));
}
}  // namespace

PictureCache::~PictureCache() {
  for (auto& [image, entry] : entries_) cairo_surface_destroy(entry.surface);
}

// Returns a surface that the cache owns, so callers must not destroy it. It is null when the image
// has no picture or an empty one. The cached surface is reused while the picture's address and
// size stay the same; the pixels are not compared.
cairo_surface_t* PictureCache::Surface(const forms::TImage& image) {
  const forms::TGraphic* graphic = image.Picture.get();
  if (!graphic || graphic->Width() <= 0 || graphic->Height() <= 0) return nullptr;
  Entry& entry = entries_[&image];
  if (entry.graphic == graphic && entry.width == graphic->Width() &&
      entry.height == graphic->Height())
    return entry.surface;
  if (entry.surface) cairo_surface_destroy(entry.surface);
  entry = Entry{graphic, graphic->Width(), graphic->Height(),
                cairo_image_surface_create(CAIRO_FORMAT_RGB24, graphic->Width(), graphic->Height())};
  forms::TBitmap scratch;
  Convert(BitmapOf(*graphic, scratch), entry.surface, 0, 0, entry.width, entry.height);
  return entry.surface;
}

// Brings one part of a cached surface up to date after the picture's pixels changed in place. The
// part is in picture pixels. A picture that is not a bitmap is still drawn whole into the scratch
// bitmap, and only the part is converted.
void PictureCache::Update(const forms::TImage& image, const forms::TRect& area) {
  auto it = entries_.find(&image);
  // Not painted yet, or now another picture: the next paint converts it whole.
  if (it == entries_.end() || it->second.graphic != image.Picture.get()) return;
  forms::TBitmap scratch;
  Convert(BitmapOf(*image.Picture, scratch), it->second.surface, area.Left, area.Top, area.Width,
          area.Height);
}

// The result may lie left of the band: a caption 140 wide in a band of 100 starts 20 before it,
// and the clip set in PaintChildren cuts off 20 at each end.
int FormPainter::CaptionLeft(const forms::TLabel& label, const forms::TRect& r) {
  // A caption wider than its band is centred all the same and cut at both ends.
  return label.Alignment == forms::TAlignment::taCenter
             ? r.Left + (r.Width - captions_.Of(label).width) / 2
             : r.Left;
}

// Of the system colours, clBtnFace takes the palette's face colour and all others its text colour.
// Plain colours hold red in the lowest byte, so 0x0000FF is pure red.
void FormPainter::SetSourceColor(cairo_t* cr, forms::TColor color) const {
  if (color & kSystemColorFlag)
    color = color == forms::clBtnFace ? palette_.face : palette_.text;
  cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                       ((color >> 16) & 0xFF) / 255.0);
}

void FormPainter::Paint(cairo_t* cr, const forms::TForm& form) {
  SetSourceColor(cr, form.Color);
  // Fills the whole current clip, so the caller's clip decides how much of the form is redrawn.
  cairo_paint(cr);
  PaintChildren(cr, form, 0, 0);
}

// Draws the controls in list order, so later ones cover earlier ones. The origin is the parent's
// place on the form, since a control's Left and Top count from its parent. Controls that are not
// labels, images or panels draw nothing here.
void FormPainter::PaintChildren(cairo_t* cr, const forms::TWinControl& parent, int originX,
                                int originY) {
  double x1, y1, x2, y2;
  // Read once before the loop; this holds for each child because the restore below undoes the clip
  // of the one before.
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  for (const forms::TControl* c : parent.Controls()) {
    if (!c->Visible()) continue;
    const forms::TRect r{originX + c->Left(), originY + c->Top(), c->Width(), c->Height()};
    if (!Meets(r, x1, y1, x2, y2)) continue;
    // The restore at the end also undoes the translation and scaling that PaintImage leaves
    // behind.
    cairo_save(cr);
    cairo_rectangle(cr, r.Left, r.Top, r.Width, r.Height);
    cairo_clip(cr);
    if (auto* label = dynamic_cast<const forms::TLabel*>(c))
      PaintLabel(cr, *label, r);
    else if (auto* image = dynamic_cast<const forms::TImage*>(c))
      PaintImage(cr, *image, r);
    else if (auto* panel = dynamic_cast<const forms::TPanel*>(c))
      PaintPanel(cr, *panel, r);
    cairo_restore(cr);
  }
}

void FormPainter::PaintLabel(cairo_t* cr, const forms::TLabel& label, const forms::TRect& r) {
  SetSourceColor(cr, label.Color);
  cairo_paint(cr);
  if (label.Caption().empty()) return;
  SetSourceColor(cr, label.Font().Color);
  captions_.Draw(cr, label, CaptionLeft(label, r), r.Top);
}

// The context is scaled so that the picture can be drawn in its own pixels: a picture 100 wide
// shown 200 wide gets a factor of 2, and filling 0 to 100 then covers the whole target. An image
// without a picture leaves what is behind it visible.
void FormPainter::PaintImage(cairo_t* cr, const forms::TImage& image, const forms::TRect& r) {
  cairo_surface_t* surface = pictures_.Surface(image);
  if (!surface) return;
  const int pw = cairo_image_surface_get_width(surface);
  const int ph = cairo_image_surface_get_height(surface);
  const forms::TRect dest = forms::PictureRect(image);
  cairo_translate(cr, r.Left + dest.Left, r.Top + dest.Top);
  cairo_scale(cr, double(dest.Width) / pw, double(dest.Height) / ph);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Smooth scaling; the edge pixels repeat so the border does not fade into black.
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, pw, ph);
  cairo_fill(cr);
}

void FormPainter::PaintPanel(cairo_t* cr, const forms::TPanel& panel, const forms::TRect& r) {
  SetSourceColor(cr, panel.Color);
  cairo_paint(cr);
  if (panel.Bevelled) {
    // A lowered outer edge around a raised inner one.
    auto edge = [cr](double inset, const forms::TRect& r, double topLeft, double bottomRight) {
      const double x1 = r.Left + inset + 0.5, y1 = r.Top + inset + 0.5;
      const double x2 = r.Left + r.Width - inset - 0.5, y2 = r.Top + r.Height - inset - 0.5;
      cairo_set_line_width(cr, 1);
      cairo_set_source_rgb(cr, topLeft, topLeft, topLeft);
      cairo_move_to(cr, x1, y2);
      cairo_line_to(cr, x1, y1);
      cairo_line_to(cr, x2, y1);
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, bottomRight, bottomRight, bottomRight);
      cairo_move_to(cr, x2, y1);
      cairo_line_to(cr, x2, y2);
      cairo_line_to(cr, x1, y2);
      cairo_stroke(cr);
    };
    // Grey above and left with white below and right looks sunken; the second call, one pixel
    // further in, swaps the two.
    edge(0, r, 0.5, 1.0);
    edge(1, r, 1.0, 0.5);
  }
  // The children come last, so they lie over the panel's background and bevel.
  PaintChildren(cr, panel, r.Left, r.Top);
}

// Walks the visible labels, those on panels included, and loads their fonts into captions_. Hidden
// labels are skipped, so a label that shows later is not covered by an earlier call.
void FormPainter::LoadFonts(const forms::TWinControl& parent) {
  for (const forms::TControl* c : parent.Controls()) {
    if (!c->Visible()) continue;
    if (dynamic_cast<const forms::TLabel*>(c))
      captions_.Load(c->Font());
    else if (auto* panel = dynamic_cast<const forms::TPanel*>(c))
      LoadFonts(*panel);
  }
}

// Lists the parts of `within` where the form's direct children show something other than the
// form's background. A panel counts as a whole, so its children need no look of their own. The
// areas may overlap, as they are not merged.
std::vector<forms::TRect> FormPainter::PaintedAreas(const forms::TForm& form,
                                                    const forms::TRect& within) {
  std::vector<forms::TRect> painted;
  for (const forms::TControl* c : form.Controls()) {
    if (!c->Visible()) continue;
    forms::TRect shows{c->Left(), c->Top(), c->Width(), c->Height()};
    // A label in the form's own colour blends into the background, so only the width its caption
    // really draws counts, over the label's full height. A label in another colour counts whole.
    if (auto* label = dynamic_cast<const forms::TLabel*>(c); label && label->Color == form.Color) {
      if (label->Caption().empty()) continue;
      const forms::TRect drawn = captions_.Of(*label).drawn;
      const int left = CaptionLeft(*label, shows) + drawn.Left;
      shows = Intersection(shows, forms::TRect{left, shows.Top, drawn.Width, shows.Height});
    } else if (auto* image = dynamic_cast<const forms::TImage*>(c); image && !image->Picture) {
      continue;
    } else if (!label && !image && !dynamic_cast<const forms::TPanel*>(c)) {
      continue;
    }
    const forms::TRect area = Intersection(within, shows);
    if (area.Width > 0 && area.Height > 0) painted.push_back(area);
  }
  return painted;
}

// Finds the picture whose pixels alone make up `area`, so that they can be copied instead of
// painted. The result points into the image's picture and is usable only while that picture
// exists.
std::optional<FormPainter::PlainPicture> FormPainter::PlainPictureAt(const forms::TForm& form,
                                                                     const forms::TRect& area) {
  const auto& controls = form.Controls();
  // Later controls lie on top, so the search runs from the back of the list.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    const forms::TControl* c = *it;
    if (!c->Visible()) continue;
    const forms::TRect bounds{c->Left(), c->Top(), c->Width(), c->Height()};
    if (Intersection(bounds, area).Width <= 0) continue;
    // The topmost control that meets the part must hold all of it and be that picture.
    auto* image = dynamic_cast<const forms::TImage*>(c);
    const forms::TGraphic* graphic = image ? image->Picture.get() : nullptr;
    // Equal sizes mean that no scaling is needed, so each form pixel stands for one picture pixel.
    if (!graphic || Intersection(bounds, area) != area || graphic->Width() != bounds.Width ||
        graphic->Height() != bounds.Height)
      return std::nullopt;
    // The offset of the part within the picture: with the image at 10, 20 and the part at 15, 30
    // it is 5, 10.
    PlainPicture plain{nullptr, nullptr, area.Left - bounds.Left, area.Top - bounds.Top};
    if (auto* bitmap = dynamic_cast<const forms::TBitmapGraphic*>(graphic))
      plain.bitmap = &bitmap->Bitmap();
    else if (auto* file = dynamic_cast<const forms::TBmpImage*>(graphic);
             file && file->Layout().format == forms::TPixelFormat::pf24bit)
      plain.file = &file->Layout();
    else
      return std::nullopt;
    return plain;
  }
  return std::nullopt;
}

// Writes `rows` rows of `width` pixels without gaps, so `out` must have room for their product.
// `top` counts from the top of the part that PlainPictureAt was asked about. Nothing is clipped
// here: the rows and the width must stay inside the picture. Unlike Convert, it leaves the highest
// byte 0.
void FormPainter::CopyRows(const PlainPicture& picture, int width, int top, int rows,
                           std::uint32_t* out) {
  for (int row = 0; row < rows; ++row, out += width) {
    const int y = picture.top + top + row;
    const std::uint8_t* in = nullptr;  // 24-bit rows, blue, green, red
    if (picture.file)
      in = picture.file->Row(y);
    else if (picture.bitmap->PixelFormat() == forms::TPixelFormat::pf24bit)
      in = picture.bitmap->ScanLine(y);
    if (in) {
      in += 3 * picture.left;
      for (int x = 0; x < width; ++x, in += 3)
        out[x] = std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
      // 24-bit rows are done at this point; other bitmap formats go through Pixel below, one call
      // for each pixel.
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const forms::TRgb c = picture.bitmap->Pixel(picture.left + x, y);
      out[x] = std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    }
  }
}

// Turns a part of the picture into the rectangle it takes up on the form, scaling included. The
// result is relative to the form, not to the screen.
forms::TRect FormPainter::ScreenRectOf(const forms::TImage& image, const forms::TRect& area) {
  const forms::TRect r = forms::PictureAreaRect(image, area);
  return forms::TRect{image.FormLeft() + r.Left, image.FormTop() + r.Top, r.Width, r.Height};
}

// Gives each visible label with AutoSize the measured size of its caption, on panels too. It
// changes the controls themselves, so it belongs before any step that reads their bounds, such as
// painting or comparing for damage.
void FormPainter::SizeLabels(forms::TWinControl& parent) {
  for (forms::TControl* c : parent.Controls()) {
    if (!c->Visible()) continue;  // sized when it shows
    if (auto* label = dynamic_cast<forms::TLabel*>(c); label && label->AutoSize) {
      const Captions::Measure& m = captions_.Of(*label);
      label->SetBounds(label->Left(), label->Top(), m.width, m.height);
    } else if (auto* panel = dynamic_cast<forms::TPanel*>(c)) {
      SizeLabels(*panel);
    }
  }
}

// Returns the form rectangle to repaint for a changed control. For an image with a known changed
// part, it first reports that part to PictureChanged and to the timings, and then returns only the
// place where the part shows. In other cases it is the control's whole rectangle.
forms::TRect FormPainter::RepaintArea(const forms::TControl& control,
                                      const std::optional<forms::TRect>& pictureArea) {
  auto* image = dynamic_cast<const forms::TImage*>(&control);
  if (image && pictureArea) {
    PictureChanged(*image, *pictureArea);
    Timings::Get().PictureStep(control, *pictureArea);
    return ScreenRectOf(*image, *pictureArea);
  }
  return forms::TRect{control.FormLeft(), control.FormTop(), control.Width(), control.Height()};
}

}  // namespace linuxos
