/*
 * Measures the prompt's texts and paints them with cairo, from the top down. Width and Height give
 * the caller a size, which Paint takes back as given and does not check against the texts. Height
 * adds up the same fonts, gaps and box that Paint steps through, so a change to one layout must be
 * made in the other too.
 */
#include "platform/linux/PromptCard.h"

#include <algorithm>
#include <cmath>

namespace linuxos {

namespace {
constexpr const char* kHint = "Return: unlock   Escape: back";
constexpr int kPadding = 18;
constexpr int kGap = 10;
constexpr int kLeastWidth = 460;
constexpr int kBulletRadius = 5;
constexpr int kBulletPitch = 16;

// The saver's own look: black, with its captions' yellow and serif face.
const forms::TFont kTitleFont{"MS Serif", 22, true, false, forms::clYellow};
const forms::TFont kTextFont{"MS Serif", 16, false, false, forms::clYellow};
const forms::TFont kHintFont{"MS Serif", 13, false, false, forms::clYellow};
constexpr double kYellow[3] = {1.0, 1.0, 0.0};
constexpr double kPale[3] = {0.92, 0.92, 0.75};

void SetColour(cairo_t* cr, const double (&rgb)[3]) {
  cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
}
}  // namespace

void PromptCard::Load() {
  // The first paint's path through cairo is taken too, while nobody waits for it.
  captions_.Load(kTitleFont);
  captions_.Load(kTextFont);
  captions_.Load(kHintFont);
}

// Measured on a capital and a descender rather than on the text shown, so rows keep their height
// whatever the question or PAM's line says, even when it is empty.
int PromptCard::LineHeight() { return captions_.Text(kTextFont, "Ag").height; }

int PromptCard::Width(const std::string& question, int mostWidth) {
  const int widest = std::max({captions_.Text(kTitleFont, title_).width,
                               captions_.Text(kTextFont, question).width,
                               captions_.Text(kHintFont, kHint).width});
  // The caller's limit is applied last and beats the least width: texts 300 wide give 336, raised
  // to 460, but a limit of 400 makes it 400.
  return std::min(std::max(kLeastWidth, widest + 2 * kPadding), mostWidth);
}

int PromptCard::Height() {
  const int line = LineHeight();
  // In Paint's order: title, question, answer box, PAM's line, hint. The row for PAM's line is
  // counted even while it is empty, so the card need not grow when one comes.
  return kPadding + captions_.Text(kTitleFont, title_).height + kGap + line + kGap + (line + 12) +
         kGap + line + kGap + captions_.Text(kHintFont, kHint).height + kPadding;
}

void PromptCard::Paint(cairo_t* cr, int width, int height, const std::string& question,
                       const std::string& told, std::size_t bullets) {
  const int line = LineHeight();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  SetColour(cr, kYellow);
  cairo_set_line_width(cr, 2);
  // A stroke is centred on its path: 2 wide and 1 in from the edge, it lies wholly on the card.
  cairo_rectangle(cr, 1, 1, width - 2, height - 2);
  cairo_stroke(cr);
  double top = kPadding;
  captions_.DrawText(cr, kTitleFont, title_, kPadding, top);
  top += captions_.Text(kTitleFont, title_).height + kGap;
  SetColour(cr, kPale);
  captions_.DrawText(cr, kTextFont, question, kPadding, top);
  top += line + kGap;
  // The answer's box: one bullet per character typed. When they no longer fit, the box shows
  // the last ones.
  const double boxWidth = width - 2 * kPadding, boxHeight = line + 12;
  SetColour(cr, kYellow);
  cairo_set_line_width(cr, 1);
  // The half pixel puts the 1-wide line on whole pixels instead of blurring it over two.
  cairo_rectangle(cr, kPadding + 0.5, top + 0.5, boxWidth - 1, boxHeight - 1);
  cairo_stroke(cr);
  // A card 460 wide has a box of 424, so (424 - 8) / 16 = 26 bullets fit. The floor of 0 keeps a
  // very narrow card from converting a negative number to an unsigned one.
  const std::size_t fit = static_cast<std::size_t>(std::max(0.0, (boxWidth - 8) / kBulletPitch));
  for (std::size_t i = 0; i < std::min(bullets, fit); ++i) {
    cairo_arc(cr, kPadding + 4 + kBulletPitch * (i + 0.5), top + boxHeight / 2, kBulletRadius, 0,
              2 * M_PI);
    cairo_fill(cr);
  }
  top += boxHeight + kGap;
  SetColour(cr, kPale);
  captions_.DrawText(cr, kTextFont, told, kPadding, top);
  top += line + kGap;
  captions_.DrawText(cr, kHintFont, kHint, kPadding, top);
}

}  // namespace linuxos
