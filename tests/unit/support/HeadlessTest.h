#pragma once
// A test with the headless platform installed, and helpers to run the whole program on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "platform/headless/Headless.h"

namespace testing_support {

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() { platform::Install(&os); }
  ~HeadlessTest() override { platform::Install(nullptr); }

  // Index of the first call equal to `call` (or starting with it, for a prefix ending in "*").
  std::ptrdiff_t IndexOf(const std::string& call) const {
    const bool prefix = !call.empty() && call.back() == '*';
    const std::string text = prefix ? call.substr(0, call.size() - 1) : call;
    auto it = std::find_if(os.calls.begin(), os.calls.end(), [&](const std::string& c) {
      return prefix ? c.rfind(text, 0) == 0 : c == text;
    });
    return it == os.calls.end() ? -1 : it - os.calls.begin();
  }
  bool Called(const std::string& call) const { return IndexOf(call) >= 0; }

  headless::HeadlessPlatform os;
};

}  // namespace testing_support
