#pragma once
// The saver's form on the compositor, and the loop. Under Wayland the program runs only its
// full-screen saver: a form of any other kind (a dialog) or a message box is a mistake in the
// choice of driver and fails loudly.

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/MainLoop.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/wayland/Connection.h"
#include "platform/linux/wayland/SurfacePrompt.h"

namespace linuxos {

class WaylandWindows final : public MainLoop {
 public:
  WaylandWindows(Connection& connection, WindowProcs& procs, SurfacePrompt& prompt)
      : connection_(connection), procs_(procs), prompt_(prompt) {}

  std::unique_ptr<forms::FormPeer> CreatePeer(forms::TForm& form) override;
  // A number that names the application; no window shows it.
  platform::WindowHandle ApplicationWindow() override { return kApplicationWindow; }
  void SetApplicationTitle(const std::string& title) override { title_ = title; }

  void MessageBox(const std::string& text, const std::string& caption) override;
  // The first output's size: the saver's form covers it.
  int ScreenWidth() override;
  int ScreenHeight() override;
  // The design height: the compositor tells no font resolution, and an output's scale is 1 here.
  int FormFontTextHeight() override { return 13; }
  platform::FrameSize FormFrame(const forms::TForm&) override { return {}; }

 private:
  static constexpr platform::WindowHandle kApplicationWindow = 1;

  Connection& connection_;
  WindowProcs& procs_;
  SurfacePrompt& prompt_;
  std::string title_;
  platform::WindowHandle nextHandle_ = kApplicationWindow + 1;
};

}  // namespace linuxos
