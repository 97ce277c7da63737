// The Linux layer's shared part under the dummy driver: how a start reaches the driver, where a
// report goes, and the whole program keeping its state in the Linux files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "host/Program.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/Log.h"
#include "platform/linux/dummy/DummyDriver.h"
#include "posix/FileTestSupport.h"
#include "slideshow/MainForm.h"

namespace linuxos {
namespace {

using posixfs::testsupport::ReadBytes;
using posixfs::testsupport::TempDir;

// The session's variables and the user's folders, set for one test and put back after it.
class Environment {
 public:
  // Every change goes through Set, so the destructor can undo it. The folders are created before a
  // variable names them: XDG_CONFIG_HOME, for one, becomes the existing folder config inside dir.
  explicit Environment(const TempDir& dir) {
    Set("DISPLAY", ":9");
    // A null value removes the variable, so nothing from the developer's own session reaches a
    // test.
    for (const char* name :
         {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "TOBBLE_DRIVER", "XSCREENSAVER_WINDOW"})
      Set(name, nullptr);
    for (const auto& [name, folder] : std::map<std::string, std::string>{
             {"HOME", "home"},
             {"XDG_CONFIG_HOME", "config"},
             {"XDG_STATE_HOME", "state"},
             {"XDG_RUNTIME_DIR", "run"},
             {"ORVANE_WINDOWS_DIR", "windows"}}) {
      std::filesystem::create_directories(dir / folder);
      Set(name.c_str(), (dir / folder).c_str());
    }
  }
  ~Environment() {
    // An empty optional means the variable was not set before, so it is removed again rather than
    // left as an empty string.
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  void Set(const char* name, const char* value) {
    // Only the first change of a name saves its value. A later one, such as XSCREENSAVER_WINDOW
    // set again for each case, would otherwise save the test's own value as the original.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? setenv(name, value, 1) : unsetenv(name);
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class LinuxLayer : public ::testing::Test {
 protected:
  // The platform of a start with these arguments; `driver` is the dummy driver it opened.
  std::unique_ptr<LinuxPlatform> Start(std::vector<std::string> arguments) {
    return std::make_unique<LinuxPlatform>(std::move(arguments), [this](const DriverStart& start) {
      auto opened = std::make_unique<DummyDriver>(start);
      // Taken before the return gives up ownership, so this plain pointer must not be used once
      // the driver is gone. Each Start replaces it.
      driver = opened.get();
      return opened;
    });
  }

  // Declared before environment, which is built from it. Members are destroyed in reverse, so the
  // variables are put back while dir still exists.
  TempDir dir;
  Environment environment{dir};
  DummyDriver* driver = nullptr;
};

TEST_F(LinuxLayer, AStartTellsTheDriverAboutItsHostAndItsDialogs) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* hostVariable;  // XSCREENSAVER_WINDOW
    // What Arguments() returns after translation: "-window-id 0x2a" turns into "/s" and the number
    // moves to host, while the 77 after "/p" stays an argument and leaves host empty.
    std::vector<std::string> mode;
    std::optional<unsigned long> host;
    bool dialogs;
  } cases[] = {
      {"full screen", {"/s"}, nullptr, {"/s"}, std::nullopt, false},
      {"preview", {"/p", "77"}, nullptr, {"/p", "77"}, std::nullopt, false},
      {"settings", {"/c"}, nullptr, {"/c"}, std::nullopt, true},
      {"no arguments", {}, nullptr, {}, std::nullopt, true},
      {"password", {"/a", "12"}, nullptr, {"/a", "12"}, std::nullopt, true},
      {"a host's window", {"-window-id", "0x2a"}, nullptr, {"/s"}, 0x2a, false},
      {"a host's root", {"-root"}, "0x51", {"/s"}, 0x51, false},
      {"a host's settings", {"--root", "--speed", "3", "--story", "s.txt"}, "0x51",
       {"/s", "--speed", "3", "--story", "s.txt"}, 0x51, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before Start so that the new platform sees it; null clears what an earlier case left.
    environment.Set("XSCREENSAVER_WINDOW", c.hostVariable);
    auto os = Start(c.arguments);
    EXPECT_EQ(os->Arguments(), c.mode);
    EXPECT_EQ(driver->Host(), c.host);
    EXPECT_EQ(driver->Dialogs(), c.dialogs);
  }
}

TEST_F(LinuxLayer, ReportsGoToADialogWhereThereIsOneAndToTheLogWhileTheSaverRuns) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool saverRunning;
    bool dialog;
    bool logged;
  } cases[] = {
      {"settings", {"/c"}, false, true, false},
      {"full screen before it covers the screen", {"/s"}, false, false, false},
      {"running saver", {"/s"}, true, false, true},
      {"hosted", {"-window-id", "0x2a"}, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A log left by an earlier case would hold the same message and let this one pass wrongly.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(UserLogPath());
    auto os = Start(c.arguments);
    driver->Screen().screenSaverRunning = c.saverRunning;
    os->ShowException("the picture went missing");
    EXPECT_EQ(driver->Screen().messageBoxes.size(), c.dialog ? 1u : 0u);
    // The existence check comes first, so ReadBytes is not called when no log was written.
    const bool logged = std::filesystem::exists(UserLogPath()) &&
                        ReadBytes(UserLogPath()).find("the picture went missing") != std::string::npos;
    EXPECT_EQ(logged, c.logged);
  }
}

// The program's own start, run and end, with the registry file, the guard and the status
// file of the Linux layer and nothing on screen.
TEST_F(LinuxLayer, TheWholeSaverRunsOnTheSharedPartAndKeepsItsSpeedInTheRegistryFile) {
  auto os = Start({"/s"});
  // The application is made after this and destroyed at the end of the inner block, before the
  // platform is uninstalled and os goes away.
  platform::Install(os.get());
  // Starts at a value the check for 0 rejects.
  int status = -1;
  {
    forms::TApplication application;
    // Queued before RunProgram, which returns only when the run is over. A failed ASSERT_NE leaves
    // just this lambda, so the key is then not pressed.
    driver->Screen().At(3000, [&] {
      auto* main = dynamic_cast<slideshow::Tfmmain*>(application.Forms().front().get());
      ASSERT_NE(main, nullptr);
      main->KeyPress('x');
    });
    status = host::RunProgram(application);
  }
  platform::Install(nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(driver->Screen().CallsStartingWith("LoopGaveUp").empty()) << "the key ended it";
  EXPECT_FALSE(driver->Screen().screenSaverRunning);
  EXPECT_EQ(driver->Screen().CallsStartingWith("SetScreenSaverRunning(1)").size(), 1u);
  // This lies in the folder the fixture gave XDG_CONFIG_HOME. The test itself never sets a speed,
  // so the 4 comes from the program.
  const std::string registry = ReadBytes(dir / "config/orvane/registry.reg");
  EXPECT_NE(registry.find("\"Speed\"=\"4\""), std::string::npos) << registry;
}

}  // namespace
}  // namespace linuxos
