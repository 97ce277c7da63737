#pragma once
// The native windows behind a form's buttons and radio groups: BUTTON windows (owner-drawn glyph
// buttons, radio buttons) that take the keyboard focus, answer the dialog keys and report clicks
// back to the form model.

#include "platform/win32/Win32Api.h"

#include <optional>
#include <string>
#include <vector>

#include "forms/Form.h"
#include "platform/win32/Gdi.h"

namespace win32 {

class NativeControls {
 public:
  NativeControls(forms::TForm& form, Gdi& gdi) : form_(form), gdi_(gdi) {}

  // Creates the windows not made yet (in tab order, which is also their order for the Tab key)
  // and brings every window in line with its control: place, text, font, visibility, enabled
  // state and check mark.
  void Sync(HWND formWindow);
  // A notification from a child window (WM_COMMAND); false when it is none of ours.
  bool Command(int id, int code);
  // Paints a glyph button (WM_DRAWITEM); false when the window is none of ours.
  bool DrawItem(const DRAWITEMSTRUCT& item);
  // The control a child window stands for, or nullptr.
  const forms::TControl* ControlOf(HWND window) const;

  // Whether any of the windows shows, so that the dialog keys apply.
  bool AnyShowing() const;
  // The default button's id (for DM_GETDEFID), when one shows.
  std::optional<int> DefaultId() const;
  // The first window in tab order that takes the focus, or nullptr.
  HWND FirstTabStop() const;

 private:
  struct Native {
    forms::TControl* control;
    int item;  // the radio item, or -1 for a button
    HWND window;
    // What the window was last given, so that only changes reach it.
    std::string text;
    HFONT font = nullptr;
    RECT placed{0, 0, 0, 0};
  };
  void Create(HWND formWindow, forms::TControl* control);
  HWND CreateChild(HWND formWindow, const char* text, DWORD style);
  void Update(Native& native);
  forms::TBitBtn* DialogButton(bool defaultButton) const;

  forms::TForm& form_;
  Gdi& gdi_;
  std::vector<Native> natives_;  // in tab order; a window's id is its index plus kFirstId
};

}  // namespace win32
