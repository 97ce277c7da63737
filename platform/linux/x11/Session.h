#pragma once
// This process's place on the X display: our own X connection, and the parts that share it (its
// events, our windows, the cursor, the grab and the stay-on-top rules, the monitors, the window a
// host lent us), tied together here; and the toolkit, which is loaded and started only when a
// dialog is needed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/GrabRules.h"
#include "platform/linux/StayOnTop.h"
#include "platform/linux/x11/Cursors.h"
#include "platform/linux/x11/EventSource.h"
#include "platform/linux/x11/InputGrab.h"
#include "platform/linux/x11/ScreenAreas.h"
#include "platform/linux/x11/WindowRegistry.h"
#include "platform/linux/x11/XErrors.h"

struct _XDisplay;  // Xlib's Display; Xlib's macros must not reach the model's headers
union _XEvent;

namespace linuxos {

class Toolkit;

class Session {
 public:
  // Opens the display named by $DISPLAY; ends the program with a message when there is none.
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  _XDisplay* X() const { return connection_.get(); }
  XWindow Root() const;
  EventSource& Events() { return events_; }
  WindowRegistry& Windows() { return windows_; }

  // The dialogs' toolkit, which only the modes that show dialogs load, at their start; false,
  // with the reason, when it cannot be loaded.
  bool LoadGtk(std::string& reason);
  Toolkit& Gtk();
  bool GtkStarted() const { return toolkit_ != nullptr; }

  // Our form windows by X window number.
  void Register(platform::WindowHandle handle, OwnWindow* window);
  void Unregister(platform::WindowHandle handle);
  // A window of ours that another client destroyed came back under a new number: its
  // registration, listener, styles and place on top are the new one's.
  void Renumber(XWindow from, XWindow to);

  // The process-wide cursor display counter: the cursor shows while it is 0 or more.
  int ChangeCursorCounter(int delta);
  bool CursorHidden() const { return cursors_.Hidden(); }
  unsigned long BlankCursor() { return cursors_.Blank(); }

  // While the saver runs, its full-screen window holds the keyboard and the pointer, so no
  // key combination reaches another client. A prompt shown over it takes the grab while it is up.
  void SetSaverRunning(bool running) { grab_.Rules().SetSaverRunning(running); }
  bool SaverRunning() const { return grab_.Rules().SaverRunning(); }
  void PushPrompt(GrabHolder* prompt) { grab_.Rules().PushPrompt(prompt); }
  void PopPrompt(GrabHolder* prompt);
  bool PromptUp() const { return grab_.Rules().PromptUp(); }
  GrabOutcome GrabInput(XWindow window, bool blankCursor) { return grab_.Grab(window, blankCursor); }
  // Decides again who holds the grab (after a window was mapped, hidden or destroyed).
  void UpdateGrab() { grab_.Rules().Update(); }
  // The X window that holds our grab, or 0.
  XWindow GrabbedWindow();
  // Our windows that stay over everything but our own prompts: `raise` runs when something
  // covers the window while no prompt is up, and when the last prompt has closed.
  void KeepOnTop(XWindow window, std::function<void()> raise);
  void StopKeepingOnTop(XWindow window) { onTop_.Stop(window); }
  void Covered(XWindow window) { onTop_.Covered(window); }

  // Whether closing the saver asks for the password: a full-screen saver that cannot hold the
  // keyboard and the pointer then says that the screen is not locked. Set by the platform.
  std::function<bool()> passwordOn;

  // The monitors, the primary one first (the whole screen where the server lists none), read
  // once and again after ForgetMonitors.
  const std::vector<ScreenArea>& Monitors();
  void ForgetMonitors() { monitors_.clear(); }

  // Hosted: a screen-saver host lends us one of its windows, which is our whole screen. The
  // host owns the real screen: no grab, no cursor, no input, no password. Ends the program when
  // that window does not exist.
  void SetHost(XWindow host);
  XWindow Host() const { return host_; }
  ScreenArea HostArea() const { return hostArea_; }
  void SetHostSize(int width, int height);

 private:
  void RefreshCursors();

  // Closed last, after every part that holds something on it.
  struct CloseDisplay {
    void operator()(_XDisplay* x) const;
  };
  std::unique_ptr<_XDisplay, CloseDisplay> connection_;
  EventSource events_;
  WindowRegistry windows_;
  Cursors cursors_;
  InputGrab grab_;
  StayOnTop onTop_;
  std::unique_ptr<Toolkit> toolkit_;
  std::vector<ScreenArea> monitors_;
  XWindow host_ = 0;
  ScreenArea hostArea_;
};

}  // namespace linuxos
