#pragma once
// What a form window must repaint after the model changed: each control's place, caption,
// font, colour and picture as last painted, compared with the model now.

#include <string>
#include <vector>

#include "forms/Form.h"

namespace linuxos {

class FormChanges {
 public:
  // The form rectangle whose look changed since the last call (all of it the first time, or
  // after the form's own bounds or colour changed); empty when nothing did.
  forms::TRect Damage(const forms::TForm& form);

 private:
  struct Shown {
    const forms::TControl* control;
    forms::TRect rect;
    std::string caption;
    forms::TFont font;
    forms::TColor color;
    const void* picture;
  };
  void Snapshot(const forms::TWinControl& parent, int originX, int originY,
                std::vector<Shown>& out) const;

  std::vector<Shown> shown_;
  forms::TRect shownForm_{-1, -1, -1, -1};
  forms::TColor shownColor_ = 0;
};

}  // namespace linuxos
