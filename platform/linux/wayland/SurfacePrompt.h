#pragma once
// The password prompt over the locked saver under Wayland: a card drawn by the program in the
// middle of the saver's own surface on the first output, over the slideshow, which goes on
// around it. While open it takes every key the program gets; the pointer's moves go nowhere.

#include <cairo.h>

#include <functional>
#include <string>

#include "forms/Controls.h"
#include "platform/linux/PromptCard.h"
#include "platform/linux/Unlock.h"
#include "platform/linux/wayland/Connection.h"

namespace linuxos {

class SurfacePrompt final : public UnlockPrompt {
 public:
  explicit SurfacePrompt(Connection& connection)
      : connection_(connection), card_(kUnlockTitle) {}
  ~SurfacePrompt() override { Close(); }
  SurfacePrompt(const SurfacePrompt&) = delete;
  SurfacePrompt& operator=(const SurfacePrompt&) = delete;

  // Loads the fonts and measures the first question, before the screen is covered.
  void Prepare(const std::string& firstQuestion);
  // The surface it shows on paints its area again (`repaint`), which paints the card last.
  void ShowOn(std::function<void()> repaint) { repaint_ = std::move(repaint); }

  void Open() override;
  void Close() override;
  // After a refused password, the card stays to say so, without taking keys, until the next
  // prompt opens.
  void Refused();

  // Where the card lies on a surface of that size.
  forms::TRect Area(int width, int height);
  // Paints the card over the surface's picture, when it shows.
  void PaintOver(cairo_t* cr, int width, int height);

 private:
  void Refresh() override;

  Connection& connection_;
  PromptCard card_;
  std::function<void()> repaint_;
  bool open_ = false;
  bool shown_ = false;
};

}  // namespace linuxos
