// Which window a screen-saver host lends the program, and which place a copy of it holds.
#include "platform/posix/HostedStart.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(HostedStart, TheHostsWindowComesFromTheCommandLineOrTheEnvironment) {
  const struct {
    std::vector<std::string> arguments;
    const char* environment;
    std::optional<unsigned long> window;
  } cases[] = {
      {{"--root"}, "0x40000E", 0x40000E},              // one host: hexadecimal, upper case
      {{"-root"}, "4194305", 4194305},                 // another: decimal
      {{"--root", "--window-id", "0x2a00003"}, "0x2a00003", 0x2a00003},  // a settings preview
      {{"-window-id", "123"}, nullptr, 123},
      {{"--window-id", "0x10", "--root"}, "0x20", 0x10},  // the command line names it first
      {{"--root"}, nullptr, 0},                       // the root window itself
      {{"--root"}, "", 0},
      {{"--root"}, "0x", 0},
      {{"--root"}, "12abc", 0},
      {{"--root"}, "-5", 0},
      {{"--root"}, "0", 0},
      {{"--root"}, "99999999999999999999999", 0},
      {{"--root", "--window-id"}, "0x30", 0x30},  // a window-id without its number
      {{"--window-id", "junk"}, "0x30", std::nullopt},
      {{"/s"}, "0x40000E", std::nullopt},  // a command line of the saver's own modes
      {{"/p", "123"}, nullptr, std::nullopt},
      {{}, "0x40000E", std::nullopt},
      {{"root"}, "0x40000E", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.arguments) line += a + " ";
    EXPECT_EQ(posixos::HostWindow(c.arguments, c.environment), c.window)
        << line << "with " << (c.environment ? c.environment : "(unset)");
  }
}

TEST(HostedStart, OnePlacePerDisplayAndPerHostWindow) {
  const struct {
    const char* display;
    std::optional<unsigned long> window;
    const char* place;
  } cases[] = {
      {":5", std::nullopt, ":5"},
      {":5.0", std::nullopt, ":5"},
      {":5.1", std::nullopt, ":5"},
      {"unix:5.0", std::nullopt, ":5"},
      {"localhost:5", std::nullopt, ":5"},
      {":12", std::nullopt, ":12"},
      {"otherhost:5.0", std::nullopt, "otherhost:5"},
      {":5.0", 0x40000E, ":5/window-4194318"},
      {":5", 0, ":5/window-0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(posixos::GuardPlace(c.display, c.window), c.place) << c.display;
}

}  // namespace
