#pragma once
// The platform side of a form: the native window that shows the model and reports input back
// to it (TForm::KeyPress, MouseMove, Close, control clicks).

#include <optional>

#include "forms/Controls.h"
#include "platform/Platform.h"

namespace forms {

class FormPeer {
 public:
  virtual ~FormPeer() = default;
  // The native window, created on first use.
  virtual platform::WindowHandle Handle() = 0;
  virtual bool HandleAllocated() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Something the form shows changed (bounds, styles, texts, visibility); repaint when idle.
  virtual void Changed() = 0;
  // Paints a control now, before returning. For a picture control `pictureArea` limits the
  // paint to that part of its picture (in picture pixels).
  virtual void Repaint(const TControl& control, const std::optional<TRect>& pictureArea) = 0;
};

}  // namespace forms
