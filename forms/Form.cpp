/*
 * Drives a top-level window through creation, showing, closing and input, while a platform peer
 * does the actual window work. Creation scales the controls, loads the components and runs
 * OnCreate before the form may be shown. The peer is made on first need, so state set earlier is
 * kept in the form, and change notices go out only once a peer exists. Pointer input arrives in
 * form coordinates and is routed down the control tree.
 */
#include "forms/Form.h"

#include <algorithm>
#include <exception>

#include "forms/Application.h"

namespace forms {

namespace {
// Divisor of the scaling at creation: with a measured text height of 16, a client width of 260
// becomes 260 * 16 / 13 = 320.
constexpr int kDesignFontTextHeight = 13;

bool IsInside(const TComponent* component, const TWinControl* container) {
  auto* control = dynamic_cast<const TControl*>(component);
  for (const TControl* c = control ? control->Parent() : nullptr; c; c = c->Parent())
    if (c == container) return true;
  return false;
}

// Components in loading order: stored order, except that a container follows its own controls.
std::vector<TComponent*> LoadingOrder(const TComponent& owner) {
  std::vector<TComponent*> order = owner.Components();
  for (std::size_t i = 0; i < order.size();) {
    std::size_t last = i;
    if (auto* container = dynamic_cast<TWinControl*>(order[i]))
      for (std::size_t j = i + 1; j < order.size(); ++j)
        if (IsInside(order[j], container)) last = j;
    if (last == i) {
      ++i;
    } else {
      // The index stays put after a move, because the component that slid into this place may be a
      // container too. With panel P holding Q and Q holding a, [P, Q, a] becomes [Q, a, P] and
      // then [a, Q, P].
      std::rotate(order.begin() + i, order.begin() + i + 1, order.begin() + last + 1);
    }
  }
  return order;
}
}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  Color = clBtnFace;
  SetVisible(false);
}

TForm::~TForm() {
  // Components may still use the form (its window, its bounds) while they are destroyed.
  DestroyComponents();
  peer_.reset();
}

void TForm::FinishCreation() {
  auto& windows = platform::Services().Windows();
  const int textHeight = windows.FormFontTextHeight();
  if (textHeight > 0 && textHeight != kDesignFontTextHeight) {
    // Must come first: it puts the outer bounds back, so ClientWidth and ClientHeight below still
    // give the unscaled inside.
    ScaleBy(textHeight, kDesignFontTextHeight);
    // The design sizes the inside; the frame keeps the size the system gives it.
    SetClientWidth(MulDiv(ClientWidth(), textHeight, kDesignFontTextHeight));
    SetClientHeight(MulDiv(ClientHeight(), textHeight, kDesignFontTextHeight));
  }
  LoadComponents();
  if (OnCreate) {
    try {
      OnCreate(this);
    } catch (const std::exception& e) {
      // A failing handler is reported and creation goes on, so a form stored visible still
      // appears.
      Application->ShowException(e.what());
    }
  }
  if (DesignVisible) Show();
}

void TForm::ScaleBy(int m, int d) {
  const TRect own = BoundsRect();
  TWinControl::ScaleBy(m, d);
  SetBounds(own.Left, own.Top, own.Width, own.Height);
}

void TForm::LoadComponents() {
  // The order is a copy taken before any Loaded runs: components added meanwhile are not visited,
  // and none still waiting in it may be destroyed.
  const std::vector<TComponent*> order = LoadingOrder(*this);
  Loaded();
  for (TComponent* c : order) c->Loaded();
}

void TForm::SetWindowState(TWindowState state) {
  if (state == windowState_) return;
  // Saved only on leaving the normal state, so going from maximized to minimized and then to
  // normal brings back the original bounds, not the screen-sized ones.
  if (windowState_ == TWindowState::wsNormal) restoreBounds_ = BoundsRect();
  windowState_ = state;
  if (state == TWindowState::wsMaximized) {
    auto& windows = platform::Services().Windows();
    SetBounds(0, 0, windows.ScreenWidth(), windows.ScreenHeight());
  } else if (state == TWindowState::wsNormal) {
    SetBounds(restoreBounds_.Left, restoreBounds_.Top, restoreBounds_.Width,
              restoreBounds_.Height);
  }
  ControlChanged();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  ControlChanged();
  // Another frame leaves another inside for the controls that follow the edges.
  Realign();
}

platform::FrameSize TForm::Frame() const { return platform::Services().Windows().FormFrame(*this); }

int TForm::ClientWidth() const { return std::max(Width() - Frame().Width, 0); }

int TForm::ClientHeight() const { return std::max(Height() - Frame().Height, 0); }

void TForm::SetClientWidth(int w) { SetWidth(w + Frame().Width); }

void TForm::SetClientHeight(int h) { SetHeight(h + Frame().Height); }

void TForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  ControlChanged();
}

FormPeer& TForm::EnsurePeer() {
  if (!peer_) peer_ = platform::Services().Windows().CreatePeer(*this);
  return *peer_;
}

platform::WindowHandle TForm::Handle() { return EnsurePeer().Handle(); }

bool TForm::HandleAllocated() const { return peer_ && peer_->HandleAllocated(); }

void TForm::Show() {
  // A form marked visible before it has a peer still goes through, since its window has not been
  // made yet.
  if (Visible() && peer_) return;
  if (Position == TPosition::poScreenCenter && windowState_ == TWindowState::wsNormal) {
    auto& windows = platform::Services().Windows();
    SetBounds((windows.ScreenWidth() - Width()) / 2, (windows.ScreenHeight() - Height()) / 2,
              Width(), Height());
  }
  SetVisible(true);
  if (OnShow) {
    try {
      OnShow(this);
    } catch (const std::exception& e) {
      Application->ShowException(e.what());
    }
  }
  EnsurePeer().Show();
}

void TForm::Hide() {
  SetVisible(false);
  if (peer_) peer_->Hide();
}

void TForm::Close() {
  // A modal form skips OnCloseQuery and OnClose: the result ends the loop in ShowModal, which then
  // hides the form.
  if (modal_) {
    ModalResult = TModalResult::mrCancel;
    return;
  }
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

TModalResult TForm::ShowModal() {
  ModalResult = TModalResult::mrNone;
  modal_ = true;
  Show();
  platform::Services().Windows().RunLoop([this] {
    // If the application terminates before a result is set, the caller gets mrNone.
    return ModalResult != TModalResult::mrNone || Application->Terminated();
  });
  modal_ = false;
  Hide();
  return ModalResult;
}

TBitBtn* TForm::DialogButton(bool defaultButton) {
  // Each list is searched from its end, so of two default buttons side by side the later one wins.
  std::vector<TControl*> stack(Controls().begin(), Controls().end());
  while (!stack.empty()) {
    TControl* c = stack.back();
    stack.pop_back();
    // Skipping a hidden or disabled container leaves out everything inside it too, as its controls
    // are not pushed.
    if (!c->Showing() || !c->Enabled()) continue;
    if (auto* button = dynamic_cast<TBitBtn*>(c))
      if (defaultButton ? button->Default : button->Cancel) return button;
    if (auto* win = dynamic_cast<TWinControl*>(c))
      stack.insert(stack.end(), win->Controls().begin(), win->Controls().end());
  }
  return nullptr;
}

void TForm::KeyPress(char key) {
  // Enter and Esc belong to the default and cancel buttons while a dialog shows them.
  if (key == '\r' || key == 27) {
    if (TBitBtn* button = DialogButton(key == '\r')) {
      button->Click();
      return;
    }
  }
  if (OnKeyPress) OnKeyPress(this, key);
}

TControl* TForm::ControlAt(int x, int y) {
  TWinControl* container = this;
  TControl* hit = nullptr;
  int originX = 0, originY = 0;
  for (;;) {
    TControl* found = nullptr;
    const auto& controls = container->Controls();
    // Later controls are tried first, so where two overlap the later one is hit.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      TControl* c = *it;
      if (c->Visible() && c->BoundsRect().Contains(x - originX, y - originY)) {
        found = c;
        break;
      }
    }
    if (!found) return hit;
    hit = found;
    auto* win = dynamic_cast<TWinControl*>(found);
    if (!win) return hit;
    container = win;
    // The origin sums the container offsets: with a panel at (100, 50), form point (115, 65) is
    // tested against the panel's controls as (15, 15).
    originX += found->Left();
    originY += found->Top();
  }
}

void TForm::MouseMove(int x, int y) {
  if (TControl* c = ControlAt(x, y)) {
    if (c->OnMouseMove) c->OnMouseMove(c, x - c->FormLeft(), y - c->FormTop());
    // The move ends here even when the control has no handler; the form's own runs only over the
    // bare form.
    return;
  }
  if (OnMouseMove) OnMouseMove(this, x, y);
}

TControl* TForm::ClickTargetAt(int x, int y) {
  // A disabled control takes no input, nor does anything inside it: the click belongs to the
  // enabled control it lies on.
  TControl* target = nullptr;
  // For an enabled button in a disabled panel on an enabled group box, the button is taken,
  // dropped at the panel and replaced by the group box.
  for (TControl* c = ControlAt(x, y); c && c != this; c = c->Parent())
    if (!c->Enabled())
      target = nullptr;
    else if (!target)
      target = c;
  return target;
}

void TForm::MouseClick(int x, int y) {
  if (TControl* c = ClickTargetAt(x, y)) c->Click();
}

bool TForm::LinkAt(int x, int y) {
  auto* label = dynamic_cast<TLabel*>(ClickTargetAt(x, y));
  return label && label->OnClick;
}

void TForm::Resized(int width, int height) {
  // A size the form already has, such as one the program itself has set, runs no OnResize.
  if (width == Width() && height == Height()) return;
  SetBounds(Left(), Top(), width, height);
  if (OnResize) OnResize(this);
}

void TForm::ControlChanged() {
  if (peer_) peer_->Changed();
}

void TForm::RepaintControl(const TControl& control, const std::optional<TRect>& pictureArea) {
  if (peer_) peer_->Repaint(control, pictureArea);
}

}  // namespace forms
