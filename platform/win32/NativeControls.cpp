/*
 * Keeps BUTTON windows for a form's glyph buttons and radio items and carries state both ways
 * between them and the form model. Sync creates the windows of controls that have none, then
 * Update pushes each control's state to its window. Clicks and dialog keys return through Command,
 * which acts on the model, and paint requests through DrawItem. All of them work on natives_,
 * where an entry's index gives its window's id, so entries are appended and never moved or
 * removed. Until Sync has run, the lookups find nothing.
 */
#include "platform/win32/NativeControls.h"

#include <algorithm>

#include "platform/win32/FormPainter.h"
#include "platform/win32/GlyphButton.h"
#include "platform/win32/Handles.h"

namespace win32 {

namespace {
// Lies above IDOK (1) and IDCANCEL (2), which Command treats as the dialog keys.
constexpr int kFirstId = 100;

// A button or radio group is taken whole, without looking inside it; other containers are searched
// to any depth.
void CollectNatives(const forms::TWinControl& container, std::vector<forms::TControl*>& found) {
  for (forms::TControl* c : container.Controls()) {
    if (dynamic_cast<forms::TBitBtn*>(c) || dynamic_cast<forms::TRadioGroup*>(c))
      found.push_back(c);
    else if (auto* inner = dynamic_cast<forms::TWinControl*>(c))
      CollectNatives(*inner, found);
  }
}

// Every control that becomes a native window, in the order the Tab key visits them: by tab
// order, the ones without one last, otherwise as stored.
std::vector<forms::TControl*> NativeCandidates(const forms::TWinControl& root) {
  std::vector<forms::TControl*> found;
  CollectNatives(root, found);
  // Tab orders from all containers are compared together, and the stable sort keeps equal ones as
  // found. Orders 2, -1, 0 come out as 0, 2, -1.
  std::stable_sort(found.begin(), found.end(),
                   [](const forms::TControl* a, const forms::TControl* b) {
                     // As unsigned numbers, -1 (no tab order) comes last.
                     return static_cast<unsigned>(a->TabOrder) < static_cast<unsigned>(b->TabOrder);
                   });
  return found;
}

bool HasStyle(HWND window, LONG_PTR bits) {
  return (::GetWindowLongPtrA(window, GWL_STYLE) & bits) == bits;
}

void SetStyleBits(HWND window, LONG_PTR bits, bool on) {
  const LONG_PTR style = ::GetWindowLongPtrA(window, GWL_STYLE);
  const LONG_PTR wanted = on ? (style | bits) : (style & ~bits);
  if (wanted != style) ::SetWindowLongPtrA(window, GWL_STYLE, wanted);
}
}  // namespace

HWND NativeControls::CreateChild(HWND formWindow, const char* text, DWORD style) {
  // The id counts on the caller appending this window's entry before the next child is made: with
  // two entries stored, the new window gets 102.
  const int id = kFirstId + static_cast<int>(natives_.size());
  HWND window = ::CreateWindowExA(0, "BUTTON", text, WS_CHILD | style, 0, 0, 0, 0, formWindow,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  ::GetModuleHandleA(nullptr), nullptr);
  // Each new window goes right after the previous one: the Tab key follows this order.
  if (window && !natives_.empty())
    ::SetWindowPos(window, natives_.back().window, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return window;
}

void NativeControls::Create(HWND formWindow, forms::TControl* control) {
  if (auto* group = dynamic_cast<forms::TRadioGroup*>(control)) {
    for (std::size_t i = 0; i < group->Items.size(); ++i) {
      // The first item opens the group the arrow keys move in; the next control closes it.
      HWND window = CreateChild(formWindow, group->Items[i].c_str(),
                                BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0));
      natives_.push_back(Native{control, static_cast<int>(i), window, group->Items[i]});
    }
    return;
  }
  HWND window =
      CreateChild(formWindow, control->Caption().c_str(), BS_OWNERDRAW | WS_TABSTOP | WS_GROUP);
  natives_.push_back(Native{control, -1, window, control->Caption()});
}

void NativeControls::Sync(HWND formWindow) {
  for (forms::TControl* control : NativeCandidates(form_)) {
    const bool made = std::any_of(natives_.begin(), natives_.end(),
                                  [control](const Native& n) { return n.control == control; });
    // A radio group without items leaves no entry, so it is tried again at each Sync.
    if (!made) Create(formWindow, control);
  }
  for (Native& native : natives_) Update(native);
}

void NativeControls::Update(Native& native) {
  // A window that could not be created keeps its entry, so that later ids still match their index.
  if (!native.window) return;
  forms::TControl& control = *native.control;
  RECT r = ControlRect(control);
  HFONT font = gdi_.Font(control.Font());
  std::string text = control.Caption();
  if (native.item >= 0) {
    // Create gives an item number of 0 or more to radio groups alone, which makes this cast valid.
    auto& group = static_cast<forms::TRadioGroup&>(control);
    const WindowDc screen(nullptr);
    // The item's place is relative to its group: an item at (8, 20) in a group at (100, 50) goes
    // to (108, 70) on the form.
    RECT item = RadioItemRects(
        group, LineHeight(screen.Get(), font))[static_cast<std::size_t>(native.item)];
    ::OffsetRect(&item, r.left, r.top);
    r = item;
    text = group.Items[static_cast<std::size_t>(native.item)];
    const bool checked = group.ItemIndex() == native.item;
    ::SendMessageA(native.window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // Tab enters a radio group at its checked item (at the first while none is checked).
    SetStyleBits(native.window, WS_TABSTOP, checked || (group.ItemIndex() < 0 && native.item == 0));
  }
  bool redraw = false;
  // A new window is at 0, 0 with no size, just as placed starts out, so the first real place
  // always differs. SWP_NOZORDER keeps the tab order that CreateChild set up.
  if (!::EqualRect(&r, &native.placed)) {
    ::SetWindowPos(native.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    native.placed = r;
  }
  if (text != native.text) {
    ::SetWindowTextA(native.window, text.c_str());
    native.text = text;
    redraw = true;
  }
  // The stored font starts as null, so the first Update sends one. WM_SETFONT with TRUE asks for
  // the repaint itself, hence no redraw flag here.
  if (font != native.font) {
    ::SendMessageA(native.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    native.font = font;
  }
  if ((::IsWindowEnabled(native.window) != FALSE) != control.Enabled()) {
    ::EnableWindow(native.window, control.Enabled() ? TRUE : FALSE);
    redraw = true;
  }
  const bool show = control.Showing();
  // Tests the window's own style bit. IsWindowVisible would also answer no while the form is
  // hidden, and the child would be shown anew at every Update.
  if (HasStyle(native.window, WS_VISIBLE) != show)
    ::ShowWindow(native.window, show ? SW_SHOWNA : SW_HIDE);
  // A glyph button draws its own caption: it needs telling.
  if (redraw && native.item < 0) ::InvalidateRect(native.window, nullptr, FALSE);
}

// Takes the first match in stored order. A hidden or disabled button is passed over, so another
// one with the same role can answer.
forms::TBitBtn* NativeControls::DialogButton(bool defaultButton) const {
  for (const Native& native : natives_) {
    auto* button = dynamic_cast<forms::TBitBtn*>(native.control);
    if (button && button->Showing() && button->Enabled() &&
        (defaultButton ? button->Default : button->Cancel))
      return button;
  }
  return nullptr;
}

bool NativeControls::Command(int id, int code) {
  // The dialog keys: Enter clicks the default button, Esc the cancel button.
  if (id == IDOK || id == IDCANCEL) {
    if (forms::TBitBtn* button = DialogButton(id == IDOK)) button->Click();
    // The key counts as handled even when no button answers to it.
    return true;
  }
  // Reverses the numbering of CreateChild: id 102 is index 2, while 99 gives -1 and is not ours.
  const int index = id - kFirstId;
  if (index < 0 || index >= static_cast<int>(natives_.size())) return false;
  // Other notifications from our windows need no action but still count as ours.
  if (code != BN_CLICKED) return true;
  const Native& native = natives_[static_cast<std::size_t>(index)];
  // The automatic radio button has already moved its check mark; this makes the model follow.
  if (native.item >= 0)
    static_cast<forms::TRadioGroup*>(native.control)->SetItemIndex(native.item);
  else
    native.control->Click();
  return true;
}

bool NativeControls::DrawItem(const DRAWITEMSTRUCT& item) {
  const forms::TControl* control = ControlOf(item.hwndItem);
  // The cast gives null both for an unknown window and for a radio group, so one test covers the
  // two.
  auto* button = dynamic_cast<const forms::TBitBtn*>(control);
  if (!button) return false;
  DrawGlyphButton(item, *button, gdi_);
  return true;
}

const forms::TControl* NativeControls::ControlOf(HWND window) const {
  for (const Native& native : natives_)
    if (native.window == window) return native.control;
  return nullptr;
}

bool NativeControls::AnyShowing() const {
  return std::any_of(natives_.begin(), natives_.end(),
                     [](const Native& n) { return n.control->Showing(); });
}

// Uses the same search as the Enter key in Command, so the id reported and the button clicked
// agree.
std::optional<int> NativeControls::DefaultId() const {
  forms::TBitBtn* button = DialogButton(true);
  for (std::size_t i = 0; i < natives_.size(); ++i)
    if (button && natives_[i].control == button) return kFirstId + static_cast<int>(i);
  return std::nullopt;
}

HWND NativeControls::FirstTabStop() const {
  // Update leaves WS_TABSTOP on one item of a radio group, so a group whose third item is checked
  // yields that item's window, not its first.
  for (const Native& native : natives_)
    if (native.control->Showing() && native.control->Enabled() && HasStyle(native.window, WS_TABSTOP))
      return native.window;
  return nullptr;
}

}  // namespace win32
