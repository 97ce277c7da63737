/*
 * Keeps the controls' state and passes changes on: a setter stores the value, restacks the
 * parent's bottom-aligned children where the layout depends on it, and reports through Changed to
 * the form at the top of the parent chain. A parent link and the parent's child list describe one
 * relation, so SetParent and the destructors keep them in step, while ownership stays apart in
 * TComponent. Timers take no part in this and drive a platform timer instead.
 */
#include "forms/Controls.h"

#include <algorithm>
#include <cstdlib>

#include "forms/Form.h"
#include "platform/Platform.h"

namespace forms {

// Works on magnitudes and restores the sign at the end, so halves round away from zero both ways:
// 5 × 1 / 2 gives (5 + 1) / 2 = 3, and −5 × 1 / 2 gives −3. A divisor of 0 gives −1.
int MulDiv(int a, int m, int d) {
  if (d == 0) return -1;
  const long long p = static_cast<long long>(a) * m;
  const long long q = d;
  const long long half = std::llabs(q) / 2;
  const bool negative = (p < 0) != (q < 0);
  const long long r = (std::llabs(p) + half) / std::llabs(q);
  return static_cast<int>(negative ? -r : r);
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// Takes the control out of its parent's list, which would otherwise keep a dangling pointer.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent_) std::erase(parent_->controls_, this);
  parent_ = parent;
  if (parent_) {
    parent_->controls_.push_back(this);
    if (align_ != TAlign::alNone) parent_->Realign();
  }
  Changed();
}

// Gives null when the topmost control is not a form, as for a control not placed on one yet;
// callers then skip the notification or repaint.
TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const TRect next{left, top, width, height};
  if (next == bounds_) return;
  // Of the four values only the height moves the siblings, since Realign sets an aligned control's
  // left, top and width itself.
  const bool heightChanged = next.Height != bounds_.Height;
  bounds_ = next;
  if (parent_ && align_ != TAlign::alNone && heightChanged) parent_->Realign();
  Changed();
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_) parent_->Realign();
  Changed();
}

const TFont& TControl::Font() const {
  // The search climbs to the nearest control with its own font; one without a parent falls back on
  // font_.
  if (parentFont_ && parent_) return parent_->Font();
  return font_;
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  parentFont_ = false;
  Changed();
}

void TControl::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Changed();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::BringToFront() {
  if (!parent_) return;
  auto& siblings = parent_->controls_;
  // The list is also Realign's stacking order, so a bottom-aligned control moved to the end lands
  // above the others at the next Realign.
  std::erase(siblings, this);
  siblings.push_back(this);
  Changed();
}

void TControl::Refresh() {
  if (TForm* form = ParentForm()) form->RepaintControl(*this, std::nullopt);
}

int TControl::FormLeft() const {
  int x = 0;
  // The loop stops before adding the form's own position: a label at 16 in a panel at 6 gives 22.
  for (const TControl* c = this; c->parent_; c = c->parent_) x += c->bounds_.Left;
  return x;
}

int TControl::FormTop() const {
  int y = 0;
  for (const TControl* c = this; c->parent_; c = c->parent_) y += c->bounds_.Top;
  return y;
}

void TControl::ScaleBy(int m, int d) {
  SetBounds(MulDiv(bounds_.Left, m, d), MulDiv(bounds_.Top, m, d), MulDiv(bounds_.Width, m, d),
            MulDiv(bounds_.Height, m, d));
  // An inherited font is left alone, because it is scaled at the control that holds it.
  if (!parentFont_) {
    font_.Height = MulDiv(font_.Height, m, d);
    Changed();
  }
}

void TControl::Changed() {
  if (TForm* form = ParentForm()) form->ControlChanged();
}

TWinControl::~TWinControl() {
  // Children belong to their owner and may outlive this parent; without the reset their
  // destructors would reach into a destroyed object.
  for (TControl* c : controls_) c->parent_ = nullptr;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const bool resized = width != Width() || height != Height();
  TControl::SetBounds(left, top, width, height);
  if (resized) Realign();
}

void TWinControl::ScaleBy(int m, int d) {
  // Children are scaled before the container, so the Realign set off by its new size already finds
  // their new heights. The loop walks a copy, which stays valid if a child's scaling changes
  // controls_.
  for (TControl* c : std::vector<TControl*>(controls_)) c->ScaleBy(m, d);
  TControl::ScaleBy(m, d);
}

// The first bottom-aligned child ends up lowest: in a client height of 200, children 30 and 20
// high get tops of 170 and 150. Hidden ones take no space. Bounds are written directly, so one
// Changed at the end covers all of them.
void TWinControl::Realign() {
  int bottom = ClientHeight();
  for (TControl* c : controls_) {
    if (c->align_ != TAlign::alBottom || !c->visible_) continue;
    bottom -= c->bounds_.Height;
    c->bounds_ = TRect{0, bottom, ClientWidth(), c->bounds_.Height};
  }
  Changed();
}

TLabel::TLabel(TComponent* owner) : TControl(owner) {}

TImage::TImage(TComponent* owner) : TControl(owner) {}

TBitmap& TImage::Bitmap() {
  auto* bitmap = dynamic_cast<TBitmapGraphic*>(Picture.get());
  if (!bitmap) {
    TBitmap converted(Picture ? Picture->Width() : 0, Picture ? Picture->Height() : 0);
    if (Picture) Picture->DrawOnto(converted);
    auto graphic = std::make_shared<TBitmapGraphic>(std::move(converted));
    bitmap = graphic.get();
    // Only this image's pointer is replaced; others that share the old picture keep it. The raw
    // pointer stays valid because the move does not relocate the object.
    Picture = std::move(graphic);
  }
  return bitmap->Bitmap();
}

void TImage::RefreshPictureRect(const TRect& area) {
  if (TForm* form = ParentForm()) form->RepaintControl(*this, area);
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {}

TRadioGroup::TRadioGroup(TComponent* owner) : TWinControl(owner) {}

void TRadioGroup::SetItemIndex(int index) {
  const int last = static_cast<int>(Items.size()) - 1;
  // An empty list makes both limits −1, so no index selects anything; with 3 items, 7 becomes 2.
  itemIndex_ = std::clamp(index, -1, std::max(last, -1));
  Changed();
}

TBitBtn::TBitBtn(TComponent* owner) : TWinControl(owner) {}

void TBitBtn::Click() {
  // The handler runs before the result is read, so it can still set this button's ModalResult to
  // mrNone and keep the form from receiving it.
  TControl::Click();
  if (ModalResult != TModalResult::mrNone)
    if (TForm* form = ParentForm()) form->ModalResult = ModalResult;
}

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
  // With enabled_ off, Update only stops the platform timer, whose callback holds a pointer to
  // this object and must not fire after it is gone.
  enabled_ = false;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(unsigned ms) {
  if (interval_ == ms) return;
  interval_ = ms;
  Update();
}

// Stops a running timer and starts a new one only if the current state allows it, so it can follow
// any change. An id_ of 0 means that none is running.
void TTimer::Update() {
  auto& windows = platform::Services().Windows();
  if (id_) windows.StopTimer(id_);
  id_ = 0;
  if (enabled_ && interval_ > 0 && !Designing)
    id_ = windows.StartTimer(interval_, [this] {
      // OnTimer is looked up at each tick, so a handler can be assigned or replaced while the
      // timer runs.
      if (OnTimer) OnTimer(this);
    });
}

}  // namespace forms
