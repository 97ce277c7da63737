#pragma once
// Paints a form from its model with cairo: the form's colour, then every showing label, picture
// and panel where the model puts it. Radio groups and buttons are toolkit widgets
// (FormWidgets) that the toolkit draws on top in a dialog.

#include <cairo.h>

#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "forms/BmpFile.h"
#include "forms/Form.h"
#include "platform/linux/Captions.h"

namespace linuxos {

// The theme's colours for the system colours of the model.
struct Palette {
  forms::TColor face = 0xC8D0D4;  // 0x00BBGGRR
  forms::TColor text = 0x000000;
};

// A picture's pixels in the form cairo paints from (32-bit xRGB), kept between paints so that
// a wipe step converts only the band it changed.
class PictureCache {
 public:
  PictureCache() = default;
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;
  ~PictureCache();
  // The surface of the image's current picture; nullptr when it has none.
  cairo_surface_t* Surface(const forms::TImage& image);
  // Converts `area` (picture pixels) of the image's bitmap again.
  void Update(const forms::TImage& image, const forms::TRect& area);

 private:
  struct Entry {
    const forms::TGraphic* graphic = nullptr;
    int width = 0, height = 0;
    cairo_surface_t* surface = nullptr;
  };
  std::map<const forms::TImage*, Entry> entries_;
};

class FormPainter {
 public:
  explicit FormPainter(Palette palette) : palette_(palette) {}

  // Paints whatever of the form meets the context's clip.
  void Paint(cairo_t* cr, const forms::TForm& form);
  void PictureChanged(const forms::TImage& image, const forms::TRect& area) {
    pictures_.Update(image, area);
  }
  // A control to paint again now, or only `pictureArea` (picture pixels) of a picture's: the
  // form rectangle that shows it, the picture's change taken in (and timed).
  forms::TRect RepaintArea(const forms::TControl& control,
                           const std::optional<forms::TRect>& pictureArea);
  // Loads the fonts of the showing labels, so that painting their captions later finds them
  // ready (the first font loaded reads the font configuration).
  void LoadFonts(const forms::TWinControl& parent);
  // The parts of `within` (form pixels) where the form shows more than its own colour: every
  // showing picture and panel, every label of a colour of its own, and the caption of a label
  // in the form's colour (across the label's height).
  std::vector<forms::TRect> PaintedAreas(const forms::TForm& form, const forms::TRect& within);
  // A part of the form that shows a picture at its own size with nothing over it: where the
  // part lies in the picture. Such a part is copied straight from the rows of the bitmap, or of
  // the 24-bit BMP file the picture still is, with neither cairo nor a converted copy.
  struct PlainPicture {
    const forms::TBitmap* bitmap = nullptr;
    const forms::BmpLayout* file = nullptr;
    int left = 0, top = 0;  // the part's top-left corner in picture pixels
  };
  static std::optional<PlainPicture> PlainPictureAt(const forms::TForm& form,
                                                   const forms::TRect& area);
  // Rows `top` .. `top + rows` of the part at `picture` that is `width` pixels wide, as xRGB words.
  static void CopyRows(const PlainPicture& picture, int width, int top, int rows,
                       std::uint32_t* out);
  // The form rectangle that shows `area` (picture pixels) of the image (forms::PictureAreaRect
  // on the form).
  static forms::TRect ScreenRectOf(const forms::TImage& image, const forms::TRect& area);
  // Gives every showing auto-sized label the size of its caption.
  void SizeLabels(forms::TWinControl& parent);

 private:
  void SetSourceColor(cairo_t* cr, forms::TColor color) const;
  void PaintChildren(cairo_t* cr, const forms::TWinControl& parent, int originX, int originY);
  void PaintLabel(cairo_t* cr, const forms::TLabel& label, const forms::TRect& r);
  void PaintImage(cairo_t* cr, const forms::TImage& image, const forms::TRect& r);
  void PaintPanel(cairo_t* cr, const forms::TPanel& panel, const forms::TRect& r);

  // Where the caption's top-left corner goes in a label at `r`.
  int CaptionLeft(const forms::TLabel& label, const forms::TRect& r);

  Palette palette_;
  PictureCache pictures_;
  Captions captions_;
};

}  // namespace linuxos
