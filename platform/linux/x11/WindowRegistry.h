#pragma once
// Our form windows by X window number, and the Win32 window styles they carry, which have no X11
// counterpart.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/GrabRules.h"

namespace linuxos {

struct WindowStyles {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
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

class WindowRegistry {
 public:
  void Register(platform::WindowHandle handle, OwnWindow* window) { windows_[handle] = window; }
  // Forgets the window and its styles; the window it was, or nullptr.
  OwnWindow* Unregister(platform::WindowHandle handle);
  OwnWindow* Find(platform::WindowHandle handle) const;
  const std::map<platform::WindowHandle, OwnWindow*>& All() const { return windows_; }
  std::vector<OwnWindow*> OtherMappedWindows(const OwnWindow* except) const;
  void Renumber(platform::WindowHandle from, platform::WindowHandle to);

  std::map<platform::WindowHandle, WindowStyles>& Styles() { return styles_; }
  bool InputEnabled(platform::WindowHandle handle) const;

 private:
  std::map<platform::WindowHandle, OwnWindow*> windows_;
  std::map<platform::WindowHandle, WindowStyles> styles_;
};

}  // namespace linuxos
