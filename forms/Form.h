#pragma once
// Forms: top-level windows built from controls, with the create, show, close and input events
// of the program's forms. A form's bounds are its window's outer bounds; its client area is what
// the window's frame leaves inside them.

#include <functional>
#include <memory>
#include <string>

#include "forms/Controls.h"
#include "forms/Peer.h"

namespace forms {

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TPosition { poDesigned, poScreenCenter };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TApplication;

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  TPosition Position = TPosition::poDesigned;
  int ClientWidth() const override;
  int ClientHeight() const override;
  // Sizes the window so that its inside has this size, with the frame it has now.
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  // Scales every control and the form's font by m / d; the form keeps its own bounds.
  void ScaleBy(int m, int d) override;

  std::function<void(TForm* sender)> OnCreate;
  std::function<void(TForm* sender)> OnShow;
  std::function<void(TForm* sender, bool& canClose)> OnCloseQuery;
  std::function<void(TForm* sender, TCloseAction& action)> OnClose;
  std::function<void(TForm* sender, char& key)> OnKeyPress;
  // The window system gave the window another size (see Resized).
  std::function<void(TForm* sender)> OnResize;

  // The rest of the creation once the constructor has built the stored controls: the one-time
  // scaling to the screen's font, the loading step (the form, then every component in stored
  // order, a panel's controls before the panel), OnCreate, then Show when stored visible.
  void FinishCreation();
  // Whether the stored description marks the form visible (shown at the end of its creation).
  bool DesignVisible = false;

  void Show();
  void Hide();
  // Close query, then close, then the end of the application when this is the main form.
  void Close();
  TModalResult ShowModal();
  TModalResult ModalResult = TModalResult::mrNone;
  // True while ShowModal runs for this form (a platform keeps the other forms from input then).
  bool Modal() const { return modal_; }

  platform::WindowHandle Handle();
  bool HandleAllocated() const;
  FormPeer* Peer() const { return peer_.get(); }

  // Input from the platform.
  void KeyPress(char key);
  // Pointer position in form client coordinates.
  void MouseMove(int x, int y);
  // A click (the left button let go) at a form point: the control under it runs its click; a
  // disabled one passes it to the enabled control it lies on; the bare form takes none. Widgets
  // the platform draws itself report their own clicks, so painted controls come this way.
  void MouseClick(int x, int y);
  // Whether a point lies over a link, a label that acts on a click: the pointer turns into a
  // pointing hand there.
  bool LinkAt(int x, int y);
  // The window system sized the window, not the program (the window it lives in was resized):
  // the form takes that size and OnResize runs.
  void Resized(int width, int height);

  // The control a pointer at (x, y) is over, or nullptr for the bare form.
  TControl* ControlAt(int x, int y);
  // Called by controls when something the peer shows changed.
  void ControlChanged();
  void RepaintControl(const TControl& control, const std::optional<TRect>& pictureArea);

 private:
  void LoadComponents();
  platform::FrameSize Frame() const;
  FormPeer& EnsurePeer();
  TBitBtn* DialogButton(bool defaultButton);
  TControl* ClickTargetAt(int x, int y);

  TWindowState windowState_ = TWindowState::wsNormal;
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  TFormStyle formStyle_ = TFormStyle::fsNormal;
  TRect restoreBounds_;
  bool modal_ = false;
  std::unique_ptr<FormPeer> peer_;
};

}  // namespace forms
