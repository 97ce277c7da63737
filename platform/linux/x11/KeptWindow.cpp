/*
 * Pairs the caller's window with a black one beneath it and answers X structure events on either
 * by reapplying the remembered place and visibility. Keep comes first: it supplies the window and
 * creates the backstop that the other methods act on. Place and SetShown change the state that
 * counts as right, while OnEvent and OnBackstopEvent repair departures from it through Mend and
 * restack with UnderWindow.
 */
#include "platform/linux/x11/KeptWindow.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace linuxos {

KeptWindow::~KeptWindow() {
  if (!backstop_) return;
  session_.Events().Unlisten(backstop_);
  XDestroyWindow(session_.X(), backstop_);
  XFlush(session_.X());
}

void KeptWindow::Keep(XWindow window, const ScreenArea& place) {
  window_ = window;
  place_ = place;
  // A recreated window gets the existing backstop, which stays mapped while the window is
  // replaced.
  if (!backstop_) MakeBackstop();
}

void KeptWindow::MakeBackstop() {
  Display* x = session_.X();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
  attributes.override_redirect = True;
  attributes.cursor = session_.BlankCursor();
  attributes.event_mask = StructureNotifyMask;
  backstop_ = XCreateWindow(x, session_.Root(), place_.x, place_.y, place_.width, place_.height,
                            0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask, &attributes);
  // Named, so that nobody takes it for a monitor's cover or the saver.
  XStoreName(x, backstop_, "tobble-screensaver backstop");
  session_.Events().Listen(backstop_, [this](XEvent& event) { OnBackstopEvent(event); });
  if (shown_) {
    XMapWindow(x, backstop_);
    UnderWindow();
  }
}

void KeptWindow::Place(const ScreenArea& place) {
  place_ = place;
  XMoveResizeWindow(session_.X(), backstop_, place.x, place.y, place.width, place.height);
}

void KeptWindow::SetShown(bool shown) {
  if (shown == shown_) return;
  // Set before the unmap requests go out, so that Mend does not take the UnmapNotify of our own
  // hiding for another client's doing and map the window again.
  shown_ = shown;
  // Mapped first, so that the window maps over it.
  if (shown)
    XMapRaised(session_.X(), backstop_);
  else
    XUnmapWindow(session_.X(), backstop_);
}

void KeptWindow::UnderWindow() {
  XWindowChanges under{};
  // With a sibling given, Below means directly under window_, not at the bottom of the stack. X
  // demands that both share a parent, so a reparented window is restacked only after Mend.
  under.sibling = window_;
  under.stack_mode = Below;
  XConfigureWindow(session_.X(), backstop_, CWSibling | CWStackMode, &under);
}

void KeptWindow::Mend(XWindow window, XEvent& event) {
  Display* x = session_.X();
  switch (event.type) {
    case UnmapNotify:
      if (shown_) XMapRaised(x, window);
      break;
    case ReparentNotify:
      // Back on the root, over its other children, where it was.
      if (event.xreparent.parent != session_.Root())
        XReparentWindow(x, window, session_.Root(), place_.x, place_.y);
      break;
    case ConfigureNotify: {
      const XConfigureEvent& now = event.xconfigure;
      // A 1920-wide window resized to 1900 is put back; the event from that repair matches place_
      // and stops here, so repairs don't repeat endlessly.
      if (now.x == place_.x && now.y == place_.y && now.width == place_.width &&
          now.height == place_.height && now.border_width == 0)
        break;
      XWindowChanges back{};
      back.x = place_.x, back.y = place_.y, back.width = place_.width, back.height = place_.height;
      XConfigureWindow(x, window, CWX | CWY | CWWidth | CWHeight | CWBorderWidth, &back);
      break;
    }
    default:
      break;
  }
}

void KeptWindow::OnEvent(XEvent& event) {
  if (event.xany.window != window_) return;
  if (event.type == DestroyNotify) {
    window_ = 0;
    recreate_();
  } else {
    Mend(window_, event);
    // Whenever the window comes up or is raised, the backstop follows right under it.
    const bool restacked = event.type == ConfigureNotify && event.xconfigure.above != backstop_;
    // `above` names the sibling directly beneath the window, so a configure event that already
    // names the backstop needs no restacking.
    if (event.type == MapNotify || restacked || event.type == ReparentNotify) UnderWindow();
  }
  XFlush(session_.X());
}

void KeptWindow::OnBackstopEvent(XEvent& event) {
  if (event.type == DestroyNotify) {
    session_.Events().Unlisten(backstop_);
    backstop_ = 0;
    MakeBackstop();
  } else {
    Mend(backstop_, event);
    if (event.type == MapNotify || event.type == ReparentNotify) UnderWindow();
  }
  XFlush(session_.X());
}

}  // namespace linuxos
