#pragma once
// Text in any language for the program's own drawing (the title card, the rows a story wraps),
// laid out and drawn exactly as the labels' captions are. Pango's font map is the calling
// thread's: use it from the window's thread only.

#include "platform/Platform.h"
#include "platform/linux/Captions.h"

namespace linuxos {

class Text final : public platform::TextService {
 public:
  int DrawnWidth(const forms::TFont& font, const std::string& utf8) override;
  void DrawCentred(forms::TBitmap& bitmap, const forms::TRect& box, const forms::TFont& font,
                   const std::string& utf8) override;

 private:
  Captions captions_;
};

}  // namespace linuxos
