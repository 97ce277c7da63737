// Whether a story of the user's own fills the screen: how each layer's value reads, and what the
// setup panel shows and stores.
#include "settings/FillScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "host/Program.h"
#include "slideshow/MainForm.h"
#include "support/HeadlessTest.h"

namespace {

using platform::RegLayer;
using platform::RegReading;
using platform::RegType;
using platform::RegValue;
using settings::Source;

// Lower case, since the tests reach into the headless registry's maps directly and the keys are
// filed that way there.
constexpr const char* kKey = "software\\orvane\\tobble screen saver\\screensaver";

// A number other than zero means fill, so "$10" (hexadecimal 16) and a Dword of 7 both give true.
// Type and status count before the content: type Other holding "1" and an Unreadable reading
// holding "1" both give nullopt, which lets the next layer decide.
TEST(FillAt, ReadsNumbersAsTextOrDwordAndLeavesAnythingElseToTheNextLayer) {
  const struct {
    RegReading reading;
    std::optional<bool> fill;
  } cases[] = {
      {{RegReading::Status::Found, {RegType::String, "1", 0}}, true},
      {{RegReading::Status::Found, {RegType::String, "0", 0}}, false},
      {{RegReading::Status::Found, {RegType::String, "$10", 0}}, true},
      {{RegReading::Status::Found, {RegType::String, "yes", 0}}, std::nullopt},
      {{RegReading::Status::Found, {RegType::String, "", 0}}, std::nullopt},
      {{RegReading::Status::Found, {RegType::Dword, "", 7}}, true},
      {{RegReading::Status::Found, {RegType::Dword, "", 0}}, false},
      {{RegReading::Status::Found, {RegType::Other, "1", 1}}, std::nullopt},
      {{RegReading::Status::Absent, {}}, std::nullopt},
      {{RegReading::Status::Unreadable, {RegType::String, "1", 0}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.reading.value.text + "\"/" + std::to_string(c.reading.value.dword));
    EXPECT_EQ(settings::FillAt(Source::User, c.reading), c.fill);
  }
}

class FillPanel : public testing_support::HeadlessTest {
 protected:
  // Far beyond the 500 ms at which Settings schedules its action, so the loop is still running
  // then.
  FillPanel() { os.loopDeadlineMs = 60000; }
  // Runs the settings; `act` runs on the shown panel, then OK.
  void Settings(const std::function<void(slideshow::Tfmmain&)>& act) {
    // Scheduled before the program starts, because RunProgram returns only once the loop has
    // ended.
    os.At(500, [&] {
      act(*slideshow::fmmain);
      slideshow::fmmain->BitBtn1->Click();
    });
    os.arguments = {"/c"};
    forms::TApplication app;
    host::RunProgram(app);
    ASSERT_TRUE(app.Terminated());
  }
  // Reads one layer alone, the user's unless told otherwise, so a value held by a policy or a
  // system default comes back as nullopt here.
  std::optional<std::string> Stored(RegLayer layer = RegLayer::User) {
    const RegReading reading = os.ReadValue(layer, kKey, settings::kFillValue);
    if (reading.status != RegReading::Status::Found) return std::nullopt;
    return reading.value.text;
  }
};

struct PanelCase {
  const char* name;
  std::optional<RegLayer> holder;  // where "1" is stored beforehand
  int pick;                        // the item chosen before OK
  int shown;
  bool enabled;
  std::optional<std::string> stored;  // the user's value after OK
};
void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

class FillChoice : public FillPanel, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(FillChoice, ShowsTheDecidedChoiceAndStoresOnlyAChangeThatIsTheUsers) {
  const PanelCase& c = GetParam();
  const RegValue on{RegType::String, "1", 0};
  if (c.holder == RegLayer::User) os.registry[kKey].values["fillscreen"] = on;
  else if (c.holder) os.otherLayers[*c.holder][kKey].values["fillscreen"] = on;
  // No case expects -1, so a callback that never ran fails the comparison.
  int shown = -1;
  bool enabled = false;
  Settings([&](slideshow::Tfmmain& form) {
    shown = form.rgfill->ItemIndex();
    enabled = form.rgfill->Enabled();
    // Set even where the radio group is disabled: the Administrators case picks 0 over a shown 1
    // and still expects nothing in the user's layer.
    form.rgfill->SetItemIndex(c.pick);
  });
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(enabled, c.enabled);
  EXPECT_EQ(Stored(), c.stored);
}

// OK adds nothing to the user's layer unless the pick differs from what was shown. UsersTurnedOff
// goes from 1 to 0 and stores "0"; SystemDefaultLeft keeps the shown 1, so the user's layer stays
// empty and the default goes on deciding.
INSTANTIATE_TEST_SUITE_P(
    Holders, FillChoice,
    ::testing::Values(
        PanelCase{"NothingStoredLeft", std::nullopt, 0, 0, true, std::nullopt},
        PanelCase{"NothingStoredFillChosen", std::nullopt, 1, 0, true, "1"},
        PanelCase{"UsersLeft", RegLayer::User, 1, 1, true, "1"},
        PanelCase{"UsersTurnedOff", RegLayer::User, 0, 1, true, "0"},
        PanelCase{"Administrators", RegLayer::MachinePolicy, 0, 1, false, std::nullopt},
        PanelCase{"SystemDefaultLeft", RegLayer::SystemDefault, 1, 1, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
