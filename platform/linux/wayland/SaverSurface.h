#pragma once
// The native side of the saver's borderless form under Wayland: an overlay surface on the first
// output the compositor announced (the lock's surface there while the session is locked), painted
// from the model with cairo. Keys and pointer moves
// become messages through the window's procedure chain, as on X11, so the program's own rules
// decide what ends the saver.

#include <memory>
#include <optional>

#include "forms/Form.h"
#include "forms/Peer.h"
#include "platform/linux/FormChanges.h"
#include "platform/linux/FormPainter.h"
#include "platform/linux/LaterCall.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/wayland/Connection.h"
#include "platform/linux/wayland/OutputSurface.h"
#include "platform/linux/wayland/SurfacePrompt.h"

namespace linuxos {

class SaverSurface final : public forms::FormPeer {
 public:
  // The lock's prompt, when it shows, is painted over the form.
  SaverSurface(Connection& connection, WindowProcs& procs, SurfacePrompt& prompt,
               forms::TForm& form, platform::WindowHandle handle);
  ~SaverSurface() override;

  platform::WindowHandle Handle() override { return handle_; }
  bool HandleAllocated() const override { return true; }
  void Show() override;
  void Hide() override;
  void Changed() override;
  void Repaint(const forms::TControl& control,
               const std::optional<forms::TRect>& pictureArea) override;
  bool Showing() const { return surface_ != nullptr; }

 private:
  void OnConfigured(int width, int height);
  void Sync();
  void PaintNow(const forms::TRect& r);

  Connection& connection_;
  WindowProcs& procs_;
  SurfacePrompt& prompt_;
  forms::TForm& form_;
  platform::WindowHandle handle_;
  FormPainter painter_{Palette{}};
  FormChanges changes_;
  std::unique_ptr<OutputSurface> surface_;
  // A change and its paint come together, before anything else that waits for idle.
  LaterCall sync_{G_PRIORITY_HIGH_IDLE, [this] { Sync(); }};
  LaterCall fonts_{G_PRIORITY_DEFAULT_IDLE, [this] { painter_.LoadFonts(form_); }};
  bool framed_ = false;
};

}  // namespace linuxos
