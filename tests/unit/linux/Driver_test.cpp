#include <gtest/gtest.h>

#include "platform/linux/Driver.h"

namespace linuxos {
namespace {

constexpr const char* kUnset = nullptr;

struct Case {
  const char* name;
  SessionEnvironment environment;  // WAYLAND_DISPLAY, DISPLAY, XDG_SESSION_TYPE, TOBBLE_DRIVER
  std::optional<Driver> driver;
  const char* problem;  // a part of the reason when no driver is chosen
  bool lockRefused;
};

TEST(DriverChoice, FromTheSessionOrForced) {
  const Case cases[] = {
      {"X session", {kUnset, ":0", "x11", kUnset}, Driver::X11, "", false},
      {"no session variables", {kUnset, ":0", kUnset, kUnset}, Driver::X11, "", false},
      {"tty session with DISPLAY", {kUnset, ":0", "tty", kUnset}, Driver::X11, "", false},
      {"empty variables", {"", ":0", "", ""}, Driver::X11, "", false},
      // Opening the display names what is missing.
      {"nothing at all", {kUnset, kUnset, kUnset, kUnset}, Driver::X11, "", false},
      {"Wayland with Xwayland", {"wayland-0", ":0", kUnset, kUnset}, Driver::X11, "", true},
      {"Wayland display under an X session type", {"wayland-1", ":1", "x11", kUnset},
       Driver::X11, "", true},
      {"Wayland session type with Xwayland", {kUnset, ":0", "wayland", kUnset}, Driver::X11, "",
       true},
      {"a session type that only contains the word", {kUnset, ":0", "wayland-ish", kUnset},
       Driver::X11, "", false},
      {"Wayland without X", {"wayland-0", kUnset, "wayland", kUnset}, std::nullopt,
       "DISPLAY is not set", false},
      {"Wayland session type without X", {kUnset, "", "wayland", kUnset}, std::nullopt,
       "Wayland session without an X server", false},
      {"forced X11 under Wayland", {"wayland-0", ":0", "wayland", "x11"}, Driver::X11, "", true},
      {"forced X11 on X", {kUnset, ":0", "x11", "x11"}, Driver::X11, "", false},
      {"forced Wayland", {"wayland-0", ":0", "wayland", "wayland"}, std::nullopt,
       "no Wayland driver", false},
      {"forced unknown", {kUnset, ":0", "x11", "X11"}, std::nullopt, "TOBBLE_DRIVER=X11: no such",
       false},
  };
  for (const Case& c : cases) {
    const DriverChoice choice = ChooseDriver(c.environment);
    EXPECT_EQ(choice.driver, c.driver) << c.name;
    EXPECT_NE(choice.problem.find(c.problem), std::string::npos) << c.name << ": " << choice.problem;
    if (c.driver) {
      EXPECT_EQ(choice.problem, "") << c.name;
    }
    const auto why = WhyItCannotLock(choice);
    EXPECT_EQ(why.has_value(), c.lockRefused) << c.name;
    if (why) {
      EXPECT_NE(why->find("Wayland session"), std::string::npos) << c.name;
      EXPECT_NE(why->find("not locked"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace linuxos
