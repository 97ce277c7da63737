#pragma once
// The native side of a borderless form, which is what the saver's form is in every mode that
// shows the slideshow (full screen, preview, hosted): a plain X window of our own connection,
// painted from the model with cairo. No toolkit starts for it. Input becomes messages
// through the window's procedure chain, as in every form window.

#include <memory>
#include <optional>
#include <string>

#include "forms/Form.h"
#include "forms/Peer.h"
#include "platform/linux/FormChanges.h"
#include "platform/linux/FormPainter.h"
#include "platform/linux/LaterCall.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/x11/KeptWindow.h"
#include "platform/linux/x11/Session.h"
#include "platform/linux/x11/XCanvas.h"

namespace linuxos {

class SaverWindow final : public forms::FormPeer, public OwnWindow, public GrabHolder {
 public:
  SaverWindow(Session& session, WindowProcs& procs, forms::TForm& form);
  ~SaverWindow() override;

  // forms::FormPeer
  platform::WindowHandle Handle() override;
  bool HandleAllocated() const override { return handle_ != 0; }
  void Show() override;
  void Hide() override;
  void Changed() override;
  void Repaint(const forms::TControl& control,
               const std::optional<forms::TRect>& pictureArea) override;

  // OwnWindow
  bool Mapped() const override { return mapped_; }
  GrabHolder* FullScreenHolder() override;
  void SetVisible(bool visible) override;
  void Present() override;
  void SetTaskbarHints(bool tool, bool above) override;
  void ApplyCursor() override;
  bool Reparent(platform::WindowHandle parent) override;

  // GrabHolder
  bool Grab(bool blankCursor) override;
  XWindow GrabWindow() const override { return handle_; }

 private:
  void OnEvent(union _XEvent& event);
  void OnHostEvent(union _XEvent& event);
  long EventMask() const;
  bool StaysOnTop() const;
  // The full-screen saver's own window on the root: other clients do not take it away.
  bool Kept() const { return fullScreen_ && !hosted_ && !foreignParent_; }
  // A new X window for the form, at its place, not shown yet.
  XWindow MakeWindow();
  // Another client destroyed the window: a new one takes its number's place everywhere.
  void Recreate();
  // Where the form's window goes on its parent.
  ScreenArea Place();
  // Where the form's point (0, 0) lies in the window's parent.
  ScreenArea Origin();
  void OnKey(union _XEvent& event);
  void OwnProcedure(platform::TMessage& message);
  void Sync();
  void ApplyGeometry();
  void ApplyDecorations();
  // Paints a rectangle of the form onto the window at once.
  void PaintNow(const forms::TRect& r);
  void AfterFirstFrame();
  // A lock that does not hold the keyboard and the pointer says so instead of the slideshow.
  void ShowHeld(bool held, const char* notice);
  void PaintNotice(cairo_t* cr);

  Session& session_;
  WindowProcs& procs_;
  forms::TForm& form_;
  // Without a window manager only an override-redirect window can cover the screen and stay
  // put; the kind is fixed when the window is made.
  bool fullScreen_;
  // The full-screen form inside a window a screen-saver host lent us: it fills that window and
  // follows its size; the host keeps the screen, the keyboard and the pointer.
  bool hosted_;
  FormPainter painter_{Palette{}};
  FormChanges changes_;
  std::unique_ptr<XCanvas> canvas_;
  platform::WindowHandle handle_ = 0;
  XWindow foreignParent_ = 0;
  // A change and its paint come together, before anything else that waits for idle.
  LaterCall sync_{G_PRIORITY_HIGH_IDLE, [this] { Sync(); }};
  LaterCall fonts_{G_PRIORITY_DEFAULT_IDLE, [this] { painter_.LoadFonts(form_); }};
  forms::TRect applied_{-1, -1, -1, -1};
  std::optional<std::string> appliedCaption_;
  forms::TRect exposed_;
  bool mapped_ = false;
  bool framed_ = false;  // the first frame has gone out
  bool destroyed_ = false;
  KeptWindow kept_;
  const char* notice_ = nullptr;  // what keeps the screen from being locked, while it lasts
  bool noticeReported_ = false;
};

}  // namespace linuxos
