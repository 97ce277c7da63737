#include "platform/linux/LinuxPlatform.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/CommandLine.h"
#include "platform/linux/Locations.h"
#include "platform/linux/Log.h"
#include "platform/linux/Timings.h"
#include "platform/posix/HostedStart.h"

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
std::string ModeLetter(const std::vector<std::string>& arguments) {
  return host::ModeLetterOf(arguments.empty() ? "" : arguments.front());
}

bool ShowsDialogs(const std::vector<std::string>& arguments) {
  const std::string letter = ModeLetter(arguments);
  return letter != "S" && letter != "P";
}

// Inside a host's window the program is the full-screen saver, with the settings the host's
// settings window added to its command line.
std::vector<std::string> HostedArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> hosted{"/s"};
  for (std::string& kept : host::SwitchArguments(arguments)) hosted.push_back(std::move(kept));
  return hosted;
}

DriverChoice ChosenDriver(const DriverNeeds& needs) {
  DriverChoice choice = ChooseDriver(CurrentEnvironment(), needs);
  if (!choice.driver) {
    std::fprintf(stderr, "tobble-screensaver: %s\n", choice.problem.c_str());
    std::exit(EXIT_FAILURE);
  }
  return choice;
}
}  // namespace

// A host's command line enters in front of the modes: inside the window it lends, the program
// is the full-screen saver, and every other command line keeps its mode.
LinuxPlatform::LinuxPlatform(std::vector<std::string> arguments, const OpenDriverFunction& open,
                             bool waylandBuilt)
    : host_(posixos::HostWindow(arguments, std::getenv("XSCREENSAVER_WINDOW"))),
      arguments_(host_ ? HostedArguments(arguments) : std::move(arguments)),
      choice_(ChosenDriver({!host_ && ModeLetter(arguments_) == "S", waylandBuilt})),
      driver_(open({choice_, host_, !host_ && ShowsDialogs(arguments_), registry_})),
      guard_(posixos::GuardPlace(driver_->DisplayName(), host_), RuntimeDirectoryPath(),
             StateDirectoryPath()) {
  // A locker may tell its saver that its prompt closed; the slideshow simply goes on.
  if (host_) std::signal(SIGUSR1, SIG_IGN);
}

LinuxPlatform::~LinuxPlatform() = default;

platform::FileDialogService& LinuxPlatform::FileDialogs() {
  if (platform::FileDialogService* dialogs = driver_->FileDialogs()) return *dialogs;
  return Platform::FileDialogs();
}

void LinuxPlatform::ShowException(const std::string& message) {
  // No dialog over the running saver, whose grab would keep anyone from answering it: the
  // user's own log keeps the report.
  if (driver_->SaverRunning()) return LogError(message);
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "tobble-screensaver: %s\n", line.c_str());
  // On a desktop nobody reads standard error, so the report shows in a dialog too, where the
  // driver has one.
  driver_->ShowReport(message);
}

void LinuxPlatform::PictureChangeTiming(std::optional<double> readyMsBefore) {
  Timings::Get().PictureChange(readyMsBefore);
}

}  // namespace linuxos
