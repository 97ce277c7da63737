#pragma once
// A window of ours that covers the screen, or a monitor, by itself: any client may unmap, move,
// resize, reparent or destroy it, and it comes back as it was, at once. Until it is back, a
// black backstop of the same place right under it (kept the same way) covers what it left bare:
// the desktop never shows, not even for the moment a repair takes. The owner passes its
// window's events here, and makes a new window when the old one was destroyed.

#include <functional>

#include "platform/linux/x11/Session.h"

namespace linuxos {

class KeptWindow {
 public:
  // `recreate` runs when the window was destroyed: it makes a new one and Keep()s that.
  KeptWindow(Session& session, std::function<void()> recreate)
      : session_(session), recreate_(std::move(recreate)) {}
  ~KeptWindow();
  KeptWindow(const KeptWindow&) = delete;
  KeptWindow& operator=(const KeptWindow&) = delete;

  void Keep(XWindow window, const ScreenArea& place);
  // Where the window belongs from now on, in root-window pixels (our own moves).
  void Place(const ScreenArea& place);
  // Before the window is shown or hidden by us: a window we hide stays hidden.
  void SetShown(bool shown);
  bool Shown() const { return shown_; }
  // Undoes what the event says was done to the window (it needs StructureNotifyMask).
  void OnEvent(union _XEvent& event);

 private:
  void MakeBackstop();
  void OnBackstopEvent(union _XEvent& event);
  // Puts back what was done to one of the two windows; the rest is the caller's.
  void Mend(XWindow window, union _XEvent& event);
  void UnderWindow();

  Session& session_;
  std::function<void()> recreate_;
  XWindow window_ = 0;
  XWindow backstop_ = 0;
  ScreenArea place_;
  bool shown_ = false;
};

}  // namespace linuxos
