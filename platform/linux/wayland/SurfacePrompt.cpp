/*
 * Keeps two states apart: while open_ is set, keys go into answer_; while shown_ is set, PaintOver
 * draws the card. Open sets both and Close clears both, but Refused sets shown_ alone, so the
 * message can stay up after the keys are let go.
 */
#include "platform/linux/wayland/SurfacePrompt.h"

#include <algorithm>

namespace linuxos {

void SurfacePrompt::Prepare(const std::string& firstQuestion) {
  question_ = firstQuestion;
  card_.Load();
  card_.Width(question_, 1);
  card_.Height();
}

void SurfacePrompt::Open() {
  answer_.Forget();
  told_.clear();
  open_ = shown_ = true;
  connection_.CatchKeys([this](std::uint32_t keysym, const char* utf8, int bytes) {
    answer_.OnKey(keysym, utf8, bytes);
  });
  Refresh();
}

void SurfacePrompt::Close() {
  // After Refused on a closed prompt, another Close returns here and leaves the card and its
  // message up.
  if (!open_) return;
  open_ = shown_ = false;
  answer_.Cancel();
  connection_.StopCatchingKeys();
  answer_.Forget();
  told_.clear();
  Refresh();
}

void SurfacePrompt::Refused() {
  shown_ = true;
  told_ = "The password is wrong: the screen stays locked.";
  Refresh();
}

forms::TRect SurfacePrompt::Area(int width, int height) {
  const int w = card_.Width(question_, width), h = std::min(card_.Height(), height);
  // Centred: a 400 by 200 card on 1920 by 1080 lies at 760, 440.
  return forms::TRect{(width - w) / 2, (height - h) / 2, w, h};
}

void SurfacePrompt::PaintOver(cairo_t* cr, int width, int height) {
  if (!shown_) return;
  const forms::TRect area = Area(width, height);
  cairo_save(cr);
  cairo_translate(cr, area.Left, area.Top);
  card_.Paint(cr, area.Width, area.Height, question_, told_, answer_.Characters());
  cairo_restore(cr);
}

void SurfacePrompt::Refresh() {
  if (repaint_) repaint_();
}

}  // namespace linuxos
