/*
 * Gives the saver's full-screen form a SaverSurface and reports the first output's size as the
 * screen's; other forms and message boxes throw std::logic_error.
 */
#include "platform/linux/wayland/WaylandWindows.h"

#include <stdexcept>

#include "platform/linux/wayland/SaverSurface.h"

namespace linuxos {

namespace {
bool IsFullScreen(const forms::TForm& form) {
  return form.BorderStyle() == forms::TFormBorderStyle::bsNone &&
         form.WindowState() == forms::TWindowState::wsMaximized;
}

}  // namespace

std::unique_ptr<forms::FormPeer> WaylandWindows::CreatePeer(forms::TForm& form) {
  if (!IsFullScreen(form))
    throw std::logic_error(
        "the Wayland driver shows only the full-screen saver; this form needs X11 "
        "(TOBBLE_DRIVER=x11)");
  // Handles count up from 2, since 1 names the application, and are not reused.
  return std::make_unique<SaverSurface>(connection_, procs_, prompt_, form, nextHandle_++);
}

void WaylandWindows::MessageBox(const std::string& text, const std::string&) {
  throw std::logic_error("the Wayland driver shows no message box: " + text);
}

// Needs at least one output, as front() has no element to give from an empty list.
int WaylandWindows::ScreenWidth() { return connection_.Outputs().front()->width; }

int WaylandWindows::ScreenHeight() { return connection_.Outputs().front()->height; }

}  // namespace linuxos
