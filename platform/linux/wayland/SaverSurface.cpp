/*
 * Keeps the picture on the output in step with the form: Changed defers painting of the damaged
 * area to an idle call, while Repaint paints at once. Show only creates the surface; the first
 * painting comes when the compositor's configure reaches OnConfigured. All painting goes through
 * PaintNow, which drops requests made before then. Input travels the other way, as messages sent
 * to the handle registered in the constructor.
 */
#include "platform/linux/wayland/SaverSurface.h"

#include <stdexcept>

#include "platform/linux/FormMessages.h"
#include "platform/linux/Timings.h"

namespace linuxos {

SaverSurface::SaverSurface(Connection& connection, WindowProcs& procs, SurfacePrompt& prompt,
                           forms::TForm& form, platform::WindowHandle handle)
    : connection_(connection), procs_(procs), prompt_(prompt), form_(form), handle_(handle) {
  prompt_.ShowOn([this] {
    if (surface_) PaintNow(prompt_.Area(surface_->Width(), surface_->Height()));
  });
  procs_.AddWindow(handle_, [this](platform::TMessage& m) {
    HandleFormMessage(form_, procs_, handle_, m);
  });
}

// Both registered callbacks capture this, so they are withdrawn before the members they use go.
SaverSurface::~SaverSurface() {
  prompt_.ShowOn(nullptr);
  procs_.RemoveWindow(handle_);
}

void SaverSurface::Show() {
  if (surface_) return;
  const auto outputs = connection_.Outputs();
  if (outputs.empty()) throw std::runtime_error("the Wayland compositor shows no output");
  SurfaceInput input{
      [this](unsigned character) { procs_.Send(handle_, platform::WM_CHAR, character, 0); },
      [this](int x, int y) { procs_.Send(handle_, platform::WM_MOUSEMOVE, 0, PointParam(x, y)); }};
  surface_ = std::make_unique<OutputSurface>(connection_, outputs.front()->output, std::move(input),
                                            [this](int w, int h) { OnConfigured(w, h); });
}

void SaverSurface::Hide() { surface_.reset(); }

void SaverSurface::OnConfigured(int width, int height) {
  // The compositor's word on the output's size is final: the form takes it.
  if (width != form_.Width() || height != form_.Height()) form_.Resized(width, height);
  painter_.SizeLabels(form_);
  // The returned area is not needed: the whole surface is painted next.
  changes_.Damage(form_);
  PaintNow(forms::TRect{0, 0, width, height});
}

void SaverSurface::Changed() { sync_.WhenIdle(); }

void SaverSurface::Sync() {
  sync_.Cancel();
  painter_.SizeLabels(form_);
  PaintNow(changes_.Damage(form_));
}

void SaverSurface::Repaint(const forms::TControl& control,
                          const std::optional<forms::TRect>& pictureArea) {
  PaintNow(painter_.RepaintArea(control, pictureArea));
}

void SaverSurface::PaintNow(const forms::TRect& r) {
  if (!surface_ || !surface_->Configured()) return;  // the configure paints it all
  // Draw clips to r, so painting the whole form changes only that area; the prompt goes second to
  // lie on top.
  surface_->Draw(r, [this](cairo_t* cr) {
    painter_.Paint(cr, form_);
    prompt_.PaintOver(cr, surface_->Width(), surface_->Height());
  });
  // Never reset, so a surface shown again after Hide does not count as a first frame.
  if (framed_) return;
  framed_ = true;
  Timings::Get().FramePainted();
  // The fonts, which the first caption needs a tick later, load after the first frame.
  fonts_.WhenIdle();
}

}  // namespace linuxos
