#pragma once
// What the Linux services share about this process's place on the X display: our own form
// windows, the cursor display counter, the keyboard and pointer grab of a running saver, the
// window-style table, and X error trapping.

#include <gdk/gdk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/Platform.h"

struct _XDisplay;  // Xlib's Display; Xlib's macros must not reach the model's headers

namespace linuxos {

class FormWindow;
using XWindow = unsigned long;  // an X window number (XID)

// Traps X errors for the requests made while it lives. Pop() waits for the server's answer and
// returns the first error code (0 when none); without Pop() errors are ignored.
class XErrorTrap {
 public:
  explicit XErrorTrap(GdkDisplay* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  int Pop();

 private:
  GdkDisplay* display_;
  bool popped_ = false;
};

// Win32 window styles have no X11 counterpart; they are kept here per window number.
struct WindowStyles {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  bool enabled = true;
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  GdkDisplay* Gdk() const { return display_; }
  _XDisplay* X() const;
  XWindow Root() const;

  // Our form windows by X window number.
  void Register(platform::WindowHandle handle, FormWindow* window);
  void Unregister(platform::WindowHandle handle);
  FormWindow* Find(platform::WindowHandle handle) const;
  std::vector<FormWindow*> OtherMappedWindows(const FormWindow* except) const;

  std::map<platform::WindowHandle, WindowStyles>& Styles() { return styles_; }
  bool InputEnabled(platform::WindowHandle handle) const;

  // The process-wide cursor display counter: the cursor shows while it is 0 or more.
  int ChangeCursorCounter(int delta);
  bool CursorHidden() const { return cursorCounter_ < 0; }
  GdkCursor* BlankCursor() const { return blankCursor_; }

  // While the saver runs, its full-screen window holds the keyboard and the pointer, so no
  // key combination reaches another client. A prompt shown over it takes the grab while it is up.
  void SetSaverRunning(bool running);
  bool SaverRunning() const { return saverRunning_; }
  void PushPrompt(GdkWindow* prompt);
  void PopPrompt(GdkWindow* prompt);
  bool PromptUp() const { return !prompts_.empty(); }
  // The X window that holds our grab, or 0.
  XWindow GrabbedWindow() const;
  // Re-evaluates who should hold the grab (after a window was mapped, hidden or destroyed, or
  // the cursor changed).
  void UpdateGrab();

  // From now on X errors are ignored for the rest of the process's life.
  void IgnoreXErrors();

  static XWindow XidOf(GdkWindow* window);
  // Another program's window by number; nullptr when there is none (call inside a trap).
  GdkWindow* ForeignWindow(XWindow window) const;

  // The top-level X window that contains `window` (itself for a top-level), or 0.
  XWindow TopLevelOf(XWindow window) const;

 private:
  GdkWindow* GrabTarget() const;
  void Grab(GdkWindow* target);
  void Ungrab();
  void RetryGrabSoon();
  void RefreshCursors();

  GdkDisplay* display_;
  GdkCursor* blankCursor_;
  std::map<platform::WindowHandle, FormWindow*> windows_;
  std::map<platform::WindowHandle, WindowStyles> styles_;
  int cursorCounter_ = 0;
  bool saverRunning_ = false;
  std::vector<GdkWindow*> prompts_;
  GdkWindow* grabbed_ = nullptr;
  bool grabbedBlank_ = false;
  guint retrySource_ = 0;
  bool ignoringXErrors_ = false;
};

}  // namespace linuxos
