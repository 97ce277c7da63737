#pragma once
// Text in any language for the program's own drawing (the title card, the rows a story wraps),
// measured and drawn as the labels' captions are: the wide calls, in the fonts the windows use.

#include "platform/win32/Win32Api.h"

#include "platform/win32/Gdi.h"

namespace win32 {

class Text final : public platform::TextService {
 public:
  explicit Text(Gdi& gdi) : gdi_(gdi) {}
  int DrawnWidth(const forms::TFont& font, const std::string& utf8) override;
  void DrawCentred(forms::TBitmap& bitmap, const forms::TRect& box, const forms::TFont& font,
                   const std::string& utf8) override;

 private:
  Gdi& gdi_;
};

}  // namespace win32
