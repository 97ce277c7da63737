#include "platform/linux/LinuxPlatform.h"

#include <gtkmm.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <gdk/gdkx.h>

namespace linuxos {

// GTK on X11 only: the preview is embedded by X window number, and the saver grabs through X.
// The locale gives the date and time formats and the keyboard's characters; numbers stay in
// the C locale, which the program's own conversions expect.
LinuxPlatform::GtkStart::GtkStart() {
  gdk_set_allowed_backends("x11");
  gtk_disable_setlocale();
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_TIME, "");
  // Nothing here draws with OpenGL. Without this GDK probes the GL visuals of a display that
  // no GTK program has used yet, which loads the whole software renderer (about 50 MB) into
  // the saver. Programs we start (xdg-open) get the environment as it was.
  const bool glChosen = std::getenv("GDK_GL") != nullptr;
  if (!glChosen) setenv("GDK_GL", "disable", 1);
  const bool started = gtk_init_check(nullptr, nullptr);
  if (!glChosen) unsetenv("GDK_GL");
  if (!started) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tobble-screensaver: cannot open the X display %s\n",
                 display ? display : "(DISPLAY is not set)");
    std::exit(1);
  }
  Gtk::Main::init_gtkmm_internals();
  // The forms are laid out in device pixels.
  gdk_x11_display_set_window_scale(gdk_display_get_default(), 1);
}

LinuxPlatform::LinuxPlatform(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)),
      windows_(session_, procs_),
      desktop_(session_, windows_),
      passwords_(session_, registry_) {
  procs_.isForeignWindow = [this](platform::WindowHandle w) { return desktop_.WindowExists(w); };
}

LinuxPlatform::~LinuxPlatform() = default;

void LinuxPlatform::ShowException(const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "tobble-screensaver: %s\n", line.c_str());
}

}  // namespace linuxos

namespace platform {

std::unique_ptr<Platform> CreatePlatform(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return std::make_unique<linuxos::LinuxPlatform>(std::move(arguments));
}

}  // namespace platform
