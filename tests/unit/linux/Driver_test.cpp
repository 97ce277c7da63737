#include <gtest/gtest.h>

#include "platform/linux/Driver.h"

namespace linuxos {
namespace {

struct LockCase {
  const char* name;
  SessionEnvironment environment;
  bool refused;
};

TEST(XLockUnderWayland, RefusedWheneverTheSessionIsWayland) {
  const LockCase cases[] = {
      {"plain X session", {nullptr, "x11"}, false},
      {"nothing set", {nullptr, nullptr}, false},
      {"empty variables", {"", ""}, false},
      {"a tty session", {nullptr, "tty"}, false},
      {"Wayland display", {"wayland-0", nullptr}, true},
      {"Wayland display under an X session type", {"wayland-1", "x11"}, true},
      {"Wayland session type only", {nullptr, "wayland"}, true},
      {"both", {"wayland-0", "wayland"}, true},
      {"a session type that only contains the word", {nullptr, "wayland-ish"}, false},
  };
  for (const LockCase& c : cases) {
    const auto why = WhyAnXWindowCannotLock(c.environment);
    EXPECT_EQ(why.has_value(), c.refused) << c.name;
    if (why) {
      EXPECT_NE(why->find("Wayland session"), std::string::npos) << c.name;
      EXPECT_NE(why->find("not locked"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace linuxos
