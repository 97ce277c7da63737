#pragma once
// The labels' captions, measured and drawn with cairo's own text on the faces fontconfig finds
// for the forms' fonts. Captions are single lines of Latin text in a few fonts, which needs no
// text layout library: the saver maps none.

#include <cairo.h>

#include <map>
#include <string>
#include <utility>

#include "forms/Controls.h"

namespace linuxos {

class Captions {
 public:
  Captions() = default;
  ~Captions();
  Captions(const Captions&) = delete;
  Captions& operator=(const Captions&) = delete;

  struct Measure {
    int width = 0, height = 0;  // the room the caption takes (its advance, ascent and descent)
    forms::TRect drawn;         // where it takes room or leaves ink, from its top-left corner
    double baseline = 0;        // from its top
  };
  // The label's caption in its font, measured once for as long as the two stay the same: a
  // tick moves every caption a row up, and a row is painted in one strip or more.
  const Measure& Of(const forms::TLabel& label);
  // Draws the label's caption with its top-left corner at (left, top), in the current source.
  void Draw(cairo_t* cr, const forms::TLabel& label, double left, double top);
  // Finds the font's face and loads it (the first one reads the font configuration).
  void Load(const forms::TFont& font);
  // Any UTF-8 line in a font, measured and drawn as a caption is (the lock's prompt).
  Measure Text(const forms::TFont& font, const std::string& utf8);
  void DrawText(cairo_t* cr, const forms::TFont& font, const std::string& utf8, double left,
                double top);

 private:
  struct Entry {
    std::string text;
    forms::TFont font;
    std::string utf8;
    Measure measure;
  };
  cairo_font_face_t* FaceOf(const forms::TFont& font);
  void UseFont(cairo_t* cr, const forms::TFont& font);
  // A context on a pixel of memory, set up as the strips are, to measure with.
  cairo_t* Measuring();

  std::map<std::pair<std::string, bool>, cairo_font_face_t*> faces_;
  std::map<const forms::TLabel*, Entry> entries_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* measuring_ = nullptr;
};

}  // namespace linuxos
