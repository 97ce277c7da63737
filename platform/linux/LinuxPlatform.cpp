#include "platform/linux/LinuxPlatform.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/CommandLine.h"
#include "platform/linux/Locations.h"
#include "platform/linux/Log.h"
#include "platform/posix/HostedStart.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>

namespace linuxos {

// The locale gives the date and time formats and the keyboard's characters; numbers stay in
// the C locale, which the program's own conversions expect.
LinuxPlatform::LocaleStart::LocaleStart() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_TIME, "");
}

namespace {
// The saver and its preview show no dialog; every other mode does (the settings, the password
// mode, a start without arguments).
bool ShowsDialogs(const std::vector<std::string>& arguments) {
  const std::string letter = host::ModeLetterOf(arguments.empty() ? "" : arguments.front());
  return letter != "S" && letter != "P";
}

DriverChoice ChosenDriver() {
  DriverChoice choice = ChooseDriver(CurrentEnvironment());
  if (!choice.driver) {
    std::fprintf(stderr, "tobble-screensaver: %s\n", choice.problem.c_str());
    std::exit(EXIT_FAILURE);
  }
  return choice;
}
}  // namespace

// A host's command line enters in front of the modes: inside the window it lends, the program
// is the full-screen saver, and every other command line keeps its mode.
LinuxPlatform::LinuxPlatform(std::vector<std::string> arguments)
    : host_(posixos::HostWindow(arguments, std::getenv("XSCREENSAVER_WINDOW"))),
      arguments_(host_ ? std::vector<std::string>{"/s"} : std::move(arguments)),
      driver_(ChosenDriver()),
      monitors_(session_),
      windows_(session_, procs_),
      passwords_(session_, registry_, driver_),
      desktop_(session_, windows_, passwords_),
      guard_(posixos::GuardPlace(XDisplayString(session_.X()), host_), RuntimeDirectoryPath(),
             StateDirectoryPath()) {
  procs_.isForeignWindow = [this](platform::WindowHandle w) { return desktop_.WindowExists(w); };
  session_.passwordOn = [this] { return passwords_.Locked(); };
  if (host_) {
    session_.SetHost(*host_ ? *host_ : session_.Root());
    // A locker may tell its saver that its prompt closed; the slideshow simply goes on.
    std::signal(SIGUSR1, SIG_IGN);
  }
  // Before anything is on screen: a mode whose dialogs cannot come up does not start.
  std::string reason;
  if (!host_ && ShowsDialogs(arguments_) && !session_.LoadGtk(reason)) {
    std::fprintf(stderr, "tobble-screensaver: cannot load the dialogs' module: %s\n",
                 reason.c_str());
    std::exit(EXIT_FAILURE);
  }
}

LinuxPlatform::~LinuxPlatform() = default;

void LinuxPlatform::ShowException(const std::string& message) {
  // No dialog over the running saver, whose grab would keep anyone from answering it: the
  // user's own log keeps the report.
  if (session_.SaverRunning()) return LogError(message);
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "tobble-screensaver: %s\n", line.c_str());
  // On a desktop nobody reads standard error, so the report shows in a dialog too, in the
  // modes that have dialogs; never inside a host, which owns the screen.
  if (session_.GtkStarted() && !session_.Host()) windows_.MessageBox(message, windows_.Title());
}

}  // namespace linuxos

namespace platform {

std::unique_ptr<Platform> CreatePlatform(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return std::make_unique<linuxos::LinuxPlatform>(std::move(arguments));
}

}  // namespace platform
