#pragma once
// The look of the lock's password prompt, whichever window system shows it: the title, the
// question, a box with one bullet per character typed (never the characters), a line of PAM's
// and the keys' hint, in the saver's yellow on black.

#include <cairo.h>

#include <cstddef>
#include <string>

#include "platform/linux/Captions.h"

namespace linuxos {

class PromptCard {
 public:
  explicit PromptCard(std::string title) : title_(std::move(title)) {}

  // Finds and loads the fonts, so that nothing is loaded once the lock is up.
  void Load();
  // The card's size for `question`: as wide as its texts need, no wider than `mostWidth`.
  int Width(const std::string& question, int mostWidth);
  int Height();
  void Paint(cairo_t* cr, int width, int height, const std::string& question,
             const std::string& told, std::size_t bullets);

 private:
  int LineHeight();

  std::string title_;
  Captions captions_;
};

}  // namespace linuxos
