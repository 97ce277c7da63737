#include <gtest/gtest.h>

#include "platform/linux/Driver.h"

namespace linuxos {
namespace {

constexpr const char* kUnset = nullptr;
// What the run asks for and what the build has: the full-screen saver or another mode, with or
// without the Wayland driver.
constexpr DriverNeeds kOtherModeX11Build{false, false};
constexpr DriverNeeds kSaverX11Build{true, false};
constexpr DriverNeeds kOtherMode{false, true};
constexpr DriverNeeds kSaver{true, true};

// Why a lock is refused, when it is (for the Wayland driver: on a compositor without the
// session lock).
constexpr const char* kXOnWayland = "Wayland session: an X11 window cannot lock it";
constexpr const char* kNoSessionLock = "compositor offers no session lock";
constexpr const char* kGnome = "GNOME offers other programs neither";

struct Case {
  const char* name;
  // WAYLAND_DISPLAY, DISPLAY, XDG_SESSION_TYPE, TOBBLE_DRIVER, WAYLAND_SOCKET,
  // XDG_CURRENT_DESKTOP
  SessionEnvironment environment;
  DriverNeeds needs;
  std::optional<Driver> driver;
  const char* problem;     // a part of the reason when no driver is chosen
  const char* lockRefused;  // a part of the reason the saver refuses to lock, or nullptr
};

TEST(DriverChoice, FromTheSessionTheModeAndTheBuild) {
  const Case cases[] = {
      {"X session", {kUnset, ":0", "x11", kUnset}, kSaver, Driver::X11, "", nullptr},
      {"no session variables", {kUnset, ":0", kUnset, kUnset}, kSaver, Driver::X11, "", nullptr},
      {"tty session with DISPLAY", {kUnset, ":0", "tty", kUnset}, kOtherMode, Driver::X11, "",
       nullptr},
      {"empty variables", {"", ":0", "", ""}, kSaver, Driver::X11, "", nullptr},
      // Opening the display names what is missing.
      {"nothing at all", {kUnset, kUnset, kUnset, kUnset}, kSaver, Driver::X11, "", nullptr},
      // The full-screen saver on a compositor it can reach draws through Wayland.
      {"saver on Wayland with Xwayland", {"wayland-0", ":0", "wayland", kUnset}, kSaver,
       Driver::Wayland, "", kNoSessionLock},
      {"saver on Wayland without X", {"wayland-0", kUnset, kUnset, kUnset}, kSaver,
       Driver::Wayland, "", kNoSessionLock},
      {"saver with a Wayland display under an X session type", {"wayland-1", ":1", "x11", kUnset},
       kSaver, Driver::Wayland, "", kNoSessionLock},
      // No compositor to reach: the session type alone does not make a Wayland connection.
      {"saver with only the Wayland session type", {kUnset, ":0", "wayland", kUnset}, kSaver,
       Driver::X11, "", kXOnWayland},
      // The dialogs, the preview and the hosts stay on X11, through Xwayland.
      {"other mode on Wayland with Xwayland", {"wayland-0", ":0", "wayland", kUnset}, kOtherMode,
       Driver::X11, "", kXOnWayland},
      {"other mode on Wayland without X", {"wayland-0", kUnset, "wayland", kUnset}, kOtherMode,
       std::nullopt, "only the full-screen saver (/s) draws through Wayland", nullptr},
      // A build without the Wayland driver, as before it.
      {"X11 build: saver on Wayland with Xwayland", {"wayland-0", ":0", kUnset, kUnset},
       kSaverX11Build, Driver::X11, "", kXOnWayland},
      {"X11 build: Wayland session type with Xwayland", {kUnset, ":0", "wayland", kUnset},
       kOtherModeX11Build, Driver::X11, "", kXOnWayland},
      {"a session type that only contains the word", {kUnset, ":0", "wayland-ish", kUnset},
       kSaver, Driver::X11, "", nullptr},
      {"X11 build: saver on Wayland without X", {"wayland-0", kUnset, "wayland", kUnset},
       kSaverX11Build, std::nullopt, "draws only through X11", nullptr},
      {"X11 build: Wayland session type without X", {kUnset, "", "wayland", kUnset},
       kOtherModeX11Build, std::nullopt, "Wayland session without an X server", nullptr},
      // Forced, whatever the mode.
      {"forced X11 for the saver under Wayland", {"wayland-0", ":0", "wayland", "x11"}, kSaver,
       Driver::X11, "", kXOnWayland},
      {"forced X11 on X", {kUnset, ":0", "x11", "x11"}, kOtherMode, Driver::X11, "", nullptr},
      {"forced Wayland for another mode", {"wayland-0", ":0", "wayland", "wayland"}, kOtherMode,
       Driver::Wayland, "", kNoSessionLock},
      {"forced Wayland in an X11 build", {"wayland-0", ":0", "wayland", "wayland"},
       kSaverX11Build, std::nullopt, "no Wayland driver", nullptr},
      // A locker hands its background a connection of its own, and may pass no display name.
      {"saver on a handed-over connection", {kUnset, kUnset, kUnset, kUnset, "5", kUnset},
       kSaver, Driver::Wayland, "", kNoSessionLock},
      {"saver on a handed-over connection beside X", {kUnset, ":0", "x11", kUnset, "5", kUnset},
       kSaver, Driver::Wayland, "", kNoSessionLock},
      {"other mode on a handed-over connection", {kUnset, kUnset, kUnset, kUnset, "5", kUnset},
       kOtherMode, std::nullopt, "only the full-screen saver", nullptr},
      // GNOME's compositor offers neither the overlay nor the lock: its Xwayland, if any.
      {"saver on GNOME with Xwayland", {"wayland-0", ":0", "wayland", kUnset, kUnset, "GNOME"},
       kSaver, Driver::X11, "", kGnome},
      {"saver on a GNOME flavour", {"wayland-0", ":0", "wayland", kUnset, kUnset, "ubuntu:GNOME"},
       kSaver, Driver::X11, "", kGnome},
      {"saver on GNOME without X", {"wayland-0", kUnset, "wayland", kUnset, kUnset, "GNOME"},
       kSaver, std::nullopt, "use GNOME's own screen lock", nullptr},
      {"GNOME on X11", {kUnset, ":0", "x11", kUnset, kUnset, "GNOME"}, kSaver, Driver::X11, "",
       nullptr},
      {"a desktop whose name only contains GNOME", {"wayland-0", ":0", "wayland", kUnset, kUnset,
       "GNOME-Flashback-ish"}, kSaver, Driver::Wayland, "", kNoSessionLock},
      {"forced Wayland on GNOME", {"wayland-0", ":0", "wayland", "wayland", kUnset, "GNOME"},
       kSaver, Driver::Wayland, "", kNoSessionLock},
      {"forced unknown", {kUnset, ":0", "x11", "X11"}, kSaver, std::nullopt,
       "TOBBLE_DRIVER=X11: no such", nullptr},
  };
  for (const Case& c : cases) {
    const DriverChoice choice = ChooseDriver(c.environment, c.needs);
    EXPECT_EQ(choice.driver, c.driver) << c.name;
    EXPECT_NE(choice.problem.find(c.problem), std::string::npos) << c.name << ": " << choice.problem;
    if (c.driver) {
      EXPECT_EQ(choice.problem, "") << c.name;
    }
    const auto why = WhyItCannotLock(choice, false);
    EXPECT_EQ(why.has_value(), c.lockRefused != nullptr) << c.name;
    if (why && c.lockRefused) {
      EXPECT_NE(why->find(c.lockRefused), std::string::npos) << c.name << ": " << *why;
      EXPECT_NE(why->find("not locked"), std::string::npos) << c.name;
    }
    // A compositor's session lock serves the Wayland driver only: an X11 window under a Wayland
    // session still cannot lock it.
    const auto withSessionLock = WhyItCannotLock(choice, true);
    EXPECT_EQ(withSessionLock.has_value(),
              c.lockRefused != nullptr && choice.driver != Driver::Wayland)
        << c.name;
  }
}

}  // namespace
}  // namespace linuxos
