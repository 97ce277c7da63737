#pragma once
// Form windows, timers and the message loop on GLib's main context, which our X connection and
// the toolkit (once started) share.

#include <glib.h>

#include <map>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/x11/Session.h"

namespace linuxos {

class WindowSystem final : public platform::WindowSystem {
 public:
  WindowSystem(Session& session, WindowProcs& procs);
  ~WindowSystem() override;

  // A borderless form is the saver's form: a plain X window. Any other is a toolkit dialog.
  std::unique_ptr<forms::FormPeer> CreatePeer(forms::TForm& form) override;
  platform::WindowHandle ApplicationWindow() override;
  void SetApplicationTitle(const std::string& title) override;
  const std::string& Title() const { return title_; }

  TimerId StartTimer(unsigned intervalMs, std::function<void()> tick) override;
  void StopTimer(TimerId id) override;
  void RunLoop(const std::function<bool()>& terminated) override;
  void ProcessMessages() override;
  void PostTask(std::function<void()> task) override;
  void Sleep(unsigned ms) override;
  std::int64_t MonotonicMicroseconds() override;
  void MessageBox(const std::string& text, const std::string& caption) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  int FormFontTextHeight() override;
  // X windows carry no frame of their own: a window manager's decorations lie outside them.
  platform::FrameSize FormFrame(const forms::TForm&) override { return {}; }

 private:
  struct Timer {
    std::function<void()> tick;
    guint source = 0;
  };
  static gboolean OnTimer(gpointer data);
  ScreenArea Screen();

  Session& session_;
  WindowProcs& procs_;
  XWindow application_ = 0;
  std::string title_;
  std::map<TimerId, Timer> timers_;
  TimerId nextTimer_ = 1;
};

}  // namespace linuxos
