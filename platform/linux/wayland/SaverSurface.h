#pragma once
// The native side of the saver's borderless form under Wayland: an overlay surface on the first
// output the compositor announced, painted from the model with cairo. Keys and pointer moves
// become messages through the window's procedure chain, as on X11, so the program's own rules
// decide what ends the saver.

#include <memory>
#include <optional>

#include "forms/Form.h"
#include "forms/Peer.h"
#include "platform/linux/FormChanges.h"
#include "platform/linux/FormPainter.h"
#include "platform/linux/IdleCall.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/wayland/Connection.h"
#include "platform/linux/wayland/LayerSurface.h"

namespace linuxos {

class SaverSurface final : public forms::FormPeer {
 public:
  SaverSurface(Connection& connection, WindowProcs& procs, forms::TForm& form,
               platform::WindowHandle handle);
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
  forms::TForm& form_;
  platform::WindowHandle handle_;
  FormPainter painter_{Palette{}};
  FormChanges changes_;
  std::unique_ptr<LayerSurface> surface_;
  // A change and its paint come together, before anything else that waits for idle.
  IdleCall sync_{G_PRIORITY_HIGH_IDLE, [this] { Sync(); }};
  IdleCall fonts_{G_PRIORITY_DEFAULT_IDLE, [this] { painter_.LoadFonts(form_); }};
  bool framed_ = false;
};

}  // namespace linuxos
