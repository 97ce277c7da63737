#pragma once
// Form windows on our X connection; timers and the loop are GLib's (MainLoop), which the X
// connection and the toolkit (once started) share.

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/MainLoop.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/x11/Session.h"

namespace linuxos {

class WindowSystem final : public MainLoop {
 public:
  WindowSystem(Session& session, WindowProcs& procs);
  ~WindowSystem() override;

  // A borderless form is the saver's form: a plain X window. Any other is a toolkit dialog.
  std::unique_ptr<forms::FormPeer> CreatePeer(forms::TForm& form) override;
  platform::WindowHandle ApplicationWindow() override;
  void SetApplicationTitle(const std::string& title) override;
  const std::string& Title() const { return title_; }

  void MessageBox(const std::string& text, const std::string& caption) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  int FormFontTextHeight() override;
  // X windows carry no frame of their own: a window manager's decorations lie outside them.
  platform::FrameSize FormFrame(const forms::TForm&) override { return {}; }

 private:
  ScreenArea Screen();

  Session& session_;
  WindowProcs& procs_;
  XWindow application_ = 0;
  std::string title_;
};

}  // namespace linuxos
