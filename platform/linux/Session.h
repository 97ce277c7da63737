#pragma once
// What the Linux services share about this process's place on the X display: our own X
// connection and the events it brings, our own windows, the cursor display counter, the
// keyboard and pointer grab of a running saver, the window-style table, X error trapping, and
// the toolkit, which is loaded and started only when a dialog is needed.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

struct _XDisplay;  // Xlib's Display; Xlib's macros must not reach the model's headers
union _XEvent;

namespace linuxos {

using XWindow = unsigned long;  // an X window number (XID)
class Toolkit;

// Traps X errors on a connection for the requests made while it lives. Pop() waits for the
// server's answer and returns the first error code (0 when none); without Pop() the errors are
// ignored.
class XErrorTrap {
 public:
  explicit XErrorTrap(_XDisplay* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  int Pop();
  // Records an error for the innermost trap on that connection; false when none traps it.
  static bool Record(_XDisplay* display, int code);
  // The error handler that was in place before the outermost trap.
  static void (*Outer())();

 private:
  _XDisplay* display_;
  XErrorTrap* outer_;
  void (*previous_)();  // the error handler before this trap (Xlib's handler type)
  int error_ = 0;
  bool popped_ = false;
};

// Win32 window styles have no X11 counterpart; they are kept here per window number.
struct WindowStyles {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  bool enabled = true;
};

// What a grab found: both ours, or the device another client holds.
enum class GrabOutcome { Held, KeyboardTaken, PointerTaken };

// Whatever can hold the keyboard and the pointer: the saver window, a prompt shown over it.
class GrabHolder {
 public:
  virtual ~GrabHolder() = default;
  // False while another client holds them or the window is not on screen yet.
  virtual bool Grab(bool blankCursor) = 0;
  virtual XWindow GrabWindow() const = 0;
};

// One of our form windows, of either kind (the bare saver window or a toolkit dialog).
class OwnWindow {
 public:
  virtual ~OwnWindow() = default;
  virtual bool Mapped() const = 0;
  // The full-screen saver window on screen; it holds the grab while the saver runs.
  virtual GrabHolder* FullScreenHolder() { return nullptr; }
  virtual void SetVisible(bool visible) = 0;
  virtual void Present() = 0;
  // A tool window has no taskbar button; `above` keeps it over the others.
  virtual void SetTaskbarHints(bool tool, bool above) = 0;
  virtual void ApplyCursor() = 0;
  // Makes the window a child of another program's X window (0: a top-level again); false when
  // that window does not exist.
  virtual bool Reparent(platform::WindowHandle parent) = 0;
};

// An area of the screen (a monitor), in root-window pixels.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

class Session {
 public:
  // Opens the display named by $DISPLAY; ends the program with a message when there is none.
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  _XDisplay* X() const { return x_; }
  XWindow Root() const;
  // Where the events of one of our X windows go; one handler per window.
  void Listen(XWindow window, std::function<void(_XEvent&)> handler);
  void Unlisten(XWindow window);

  // The dialogs' toolkit, which only the modes that show dialogs load, at their start; false,
  // with the reason, when it cannot be loaded.
  bool LoadGtk(std::string& reason);
  Toolkit& Gtk();
  bool GtkStarted() const { return toolkit_ != nullptr; }

  // Our form windows by X window number.
  void Register(platform::WindowHandle handle, OwnWindow* window);
  void Unregister(platform::WindowHandle handle);
  OwnWindow* Find(platform::WindowHandle handle) const;
  std::vector<OwnWindow*> OtherMappedWindows(const OwnWindow* except) const;

  std::map<platform::WindowHandle, WindowStyles>& Styles() { return styles_; }
  bool InputEnabled(platform::WindowHandle handle) const;

  // The process-wide cursor display counter: the cursor shows while it is 0 or more.
  int ChangeCursorCounter(int delta);
  bool CursorHidden() const { return cursorCounter_ < 0; }
  // Made on first use.
  unsigned long BlankCursor();

  // While the saver runs, its full-screen window holds the keyboard and the pointer, so no
  // key combination reaches another client. A prompt shown over it takes the grab while it is up.
  void SetSaverRunning(bool running);
  bool SaverRunning() const { return saverRunning_; }
  void PushPrompt(GrabHolder* prompt);
  void PopPrompt(GrabHolder* prompt);
  bool PromptUp() const { return !prompts_.empty(); }
  // Grabs the keyboard and the pointer for one of our windows. A grab our connection already
  // holds moves to the new window at once: no key slips out to another client in between.
  GrabOutcome GrabInput(XWindow window, bool blankCursor);
  // While a prompt is asked for, every key press on any of our windows goes to `sink`, in the
  // order typed (also those that reached the saver before the prompt was on screen), and the
  // pointer's input to our windows is dropped.
  void RouteKeysTo(std::function<void(_XEvent&)> sink);
  void StopRoutingKeys() { keySink_ = nullptr; }
  // Our windows that stay over everything but our own prompts (the saver's form, the monitors'
  // covers) raise themselves when something covers them while no prompt is up; `raise` runs
  // when the last prompt has closed, for whatever was mapped over them while it was up.
  void KeepOnTop(XWindow window, std::function<void()> raise);
  void StopKeepingOnTop(XWindow window);
  // The X window that holds our grab, or 0.
  XWindow GrabbedWindow() const { return grabbed_ ? grabbed_->GrabWindow() : 0; }
  // Re-evaluates who should hold the grab (after a window was mapped, hidden or destroyed, or
  // the cursor changed).
  void UpdateGrab();

  // From now on X errors on our connection are ignored for the rest of the process's life.
  void IgnoreXErrors();
  // From now on X errors on our connection are logged and survived: the full-screen saver's
  // windows are fair game for other clients, and a request on one of them that fails is no
  // reason to uncover the screen.
  void SurviveXErrors();

  // A window of ours that another client destroyed came back under a new number: its
  // registration, listener, styles and place on top are the new one's.
  void Renumber(XWindow from, XWindow to);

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

  // The window this process shows itself in (a preview's parent, a host's window) is gone, or
  // X reported an error on it: there is nothing left to show, and nothing to clean up that the
  // kernel and the X server do not free with the process, so it ends now, with status 0, even
  // in the middle of a wipe.
  [[noreturn]] static void EndWithWindow();

  // The top-level X window that contains `window` (itself for a top-level), or 0.
  XWindow TopLevelOf(XWindow window) const;
  // A window's title (an ANSI text) for window managers and for FindWindow.
  void SetWindowName(XWindow window, const std::string& name);
  // The taskbar state of a window of ours that is not shown yet: a tool window has no taskbar
  // button; `above` keeps it over the others.
  void SetTaskbarState(XWindow window, bool tool, bool above);

 private:
  static gboolean Dispatch(gpointer self);
  GrabHolder* GrabTarget() const;
  void Ungrab();
  void ReleaseInput();
  void RetryGrabSoon();
  void RefreshCursors();

  _XDisplay* x_;
  unsigned long blankCursor_ = 0;
  GSource* source_ = nullptr;
  std::map<XWindow, std::function<void(_XEvent&)>> listeners_;
  std::map<XWindow, std::function<void()>> onTop_;
  std::function<void(_XEvent&)> keySink_;
  std::unique_ptr<Toolkit> toolkit_;
  std::map<platform::WindowHandle, OwnWindow*> windows_;
  std::map<platform::WindowHandle, WindowStyles> styles_;
  int cursorCounter_ = 0;
  bool saverRunning_ = false;
  std::vector<GrabHolder*> prompts_;
  GrabHolder* grabbed_ = nullptr;
  bool grabbedBlank_ = false;
  guint retrySource_ = 0;
  std::vector<ScreenArea> monitors_;
  XWindow host_ = 0;
  ScreenArea hostArea_;
};

}  // namespace linuxos
