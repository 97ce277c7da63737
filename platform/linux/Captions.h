#pragma once
// The labels' captions, measured and drawn with Pango on the faces fontconfig finds for the
// forms' fonts: shaped, right to left where the script is, and with another face standing in
// for each character the font lacks. A caption keeps the line its font would give it alone (its
// ascent, descent and baseline), whatever faces stand in, so that rows stay where they were.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <tuple>

#include "forms/Controls.h"

namespace linuxos {

class Captions {
 public:
  Captions();
  ~Captions();
  Captions(const Captions&) = delete;
  Captions& operator=(const Captions&) = delete;

  struct Measure {
    int width = 0, height = 0;  // the room the caption takes (its advance, ascent and descent)
    forms::TRect drawn;         // where it takes room or leaves ink, from its top-left corner
    double baseline = 0;        // from its top
  };
  // The label's caption in its font, laid out once for as long as the two stay the same: a
  // tick moves every caption a row up, and a row is painted in one strip or more.
  const Measure& Of(const forms::TLabel& label);
  // Draws the label's caption with its top-left corner at (left, top), in the current source.
  void Draw(cairo_t* cr, const forms::TLabel& label, double left, double top);
  // Finds the font's face and loads it (the first one reads the font configuration).
  void Load(const forms::TFont& font);
  // Any UTF-8 line in a font, measured and drawn as a caption is.
  Measure Text(const forms::TFont& font, const std::string& utf8);
  void DrawText(cairo_t* cr, const forms::TFont& font, const std::string& utf8, double left,
                double top);

 private:
  // A font as Pango takes it, and the line and underline its own face gives.
  struct Face {
    PangoFontDescription* description = nullptr;
    double ascent = 0, descent = 0;
    double underlinePosition = 0, underlineThickness = 1;  // below the baseline; its centre
  };
  struct Entry {
    std::string text;
    forms::TFont font;
    PangoLayout* layout = nullptr;
    Measure measure;
  };
  const Face& FaceOf(const forms::TFont& font);
  // Lays `utf8` out in `layout` and measures it.
  Measure LayOut(PangoLayout* layout, const forms::TFont& font, const std::string& utf8);
  void Show(cairo_t* cr, PangoLayout* layout, const forms::TFont& font, const Measure& m,
            double left, double top);

  using FaceKey = std::tuple<std::string, int, bool, bool>;  // name, height, bold, italic
  PangoContext* context_ = nullptr;
  PangoLayout* scratch_ = nullptr;  // for lines that are no label's
  std::map<FaceKey, Face> faces_;
  std::map<const forms::TLabel*, Entry> entries_;
};

}  // namespace linuxos
