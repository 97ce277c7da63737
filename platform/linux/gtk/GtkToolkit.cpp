#include "platform/linux/gtk/GtkToolkit.h"

#include <cstdlib>

#include "platform/linux/BuildIdentity.h"
#include "platform/linux/Fonts.h"
#include "platform/linux/gtk/FileChooser.h"
#include "platform/linux/gtk/FormWindow.h"
#include "platform/linux/gtk/PasswordPrompt.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <gdk/gdkx.h>

namespace linuxos {

GdkErrorTrap::GdkErrorTrap(GdkDisplay* display) : display_(display) {
  gdk_x11_display_error_trap_push(display_);
}

GdkErrorTrap::~GdkErrorTrap() {
  if (!popped_) gdk_x11_display_error_trap_pop_ignored(display_);
}

int GdkErrorTrap::Pop() {
  popped_ = true;
  return gdk_x11_display_error_trap_pop(display_);
}

bool GtkToolkit::Start() {
  // On X11 only: the preview is embedded by X window number, and the saver grabs through X.
  gdk_set_allowed_backends("x11");
  // The program set the locale it wants when it started.
  gtk_disable_setlocale();
  // Nothing here draws with OpenGL. Without this GDK probes the GL visuals of a display that
  // no GTK program has used yet, which loads the whole software renderer (about 50 MB) into
  // the program. Programs we start (xdg-open) get the environment as it was.
  const bool glChosen = std::getenv("GDK_GL") != nullptr;
  if (!glChosen) setenv("GDK_GL", "disable", 1);
  const bool started = gtk_init_check(nullptr, nullptr);
  if (!glChosen) unsetenv("GDK_GL");
  if (!started) return false;
  Gtk::Main::init_gtkmm_internals();
  return true;
}

GtkToolkit::GtkToolkit(Session& session) : session_(session) {
  display_ = gdk_display_get_default();
  // The forms are laid out in device pixels.
  gdk_x11_display_set_window_scale(display_, 1);
  blankCursor_ = gdk_cursor_new_for_display(display_, GDK_BLANK_CURSOR);
}

GtkToolkit::~GtkToolkit() { g_object_unref(blankCursor_); }

std::unique_ptr<forms::FormPeer> GtkToolkit::CreateDialog(forms::TForm& form, WindowProcs& procs) {
  return std::make_unique<FormWindow>(*this, session_, procs, form);
}

void GtkToolkit::MessageBox(const std::string& text, const std::string& caption) {
  Gtk::MessageDialog dialog(DisplayText(text), false, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK, true);
  dialog.set_title(DisplayText(caption));
  dialog.set_position(Gtk::WIN_POS_CENTER);
  dialog.run();
}

std::unique_ptr<Prompt> GtkToolkit::CreatePrompt(const std::string& title,
                                                 platform::WindowHandle owner) {
  return std::make_unique<PasswordPrompt>(*this, title, owner);
}

std::optional<std::string> GtkToolkit::ChooseFileToOpen(platform::WindowHandle owner,
                                                        const std::string& title,
                                                        const std::string& start,
                                                        const std::string& filterName,
                                                        const std::vector<std::string>& patterns) {
  return linuxos::ChooseFileToOpen(*this, owner, title, start, filterName, patterns);
}

GdkWindow* GtkToolkit::ForeignWindow(XWindow window) const {
  return gdk_x11_window_foreign_new_for_display(display_, window);
}

XWindow GtkToolkit::XidOf(GdkWindow* window) { return gdk_x11_window_get_xid(window); }

}  // namespace linuxos

// The program reads it in the module's bytes before it loads them.
extern "C" __attribute__((visibility("default"), used)) const char tobble_module_identity[] =
    TOBBLE_BUILD_IDENTITY;

extern "C" __attribute__((visibility("default"))) linuxos::Toolkit* tobble_create_toolkit(
    linuxos::Session& session, std::string& reason) {
  if (!linuxos::GtkToolkit::Start()) {
    reason = "GTK cannot open the X display";
    return nullptr;
  }
  return new linuxos::GtkToolkit(session);
}
