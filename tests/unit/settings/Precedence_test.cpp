// Which value of a setting wins over the layers (the administrator's for the machine and for the
// user, the user's own, the system's default, the program's own), what the setup panel shows
// and offers for each, and what a close writes back as the user's.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/Program.h"
#include "settings/PasswordSetting.h"
#include "slideshow/MainForm.h"
#include "support/HeadlessTest.h"

namespace {

using platform::PasswordSetting;
using platform::RegLayer;
using platform::RegType;
using platform::RegValue;
using enum platform::RegLayer;

// Keys and value names go into the fake registry in lower case, while the expected SetString texts
// further down spell them with capitals. Keep each spelling where it is.
constexpr const char* kSpeedKey = "software\\orvane\\tobble screen saver\\screensaver";
constexpr const char* kDesktopKey = "control panel\\desktop";

RegValue Text(const char* text) { return RegValue{RegType::String, text, 0}; }
RegValue Dword(std::uint32_t value) { return RegValue{RegType::Dword, "", value}; }
// A value that can be read but is neither text nor a number. The tables keep this apart from
// kUnreadable, because the password rules answer the two differently: On for this one, Unreadable
// for the other.
RegValue Binary() { return RegValue{RegType::Other, "\x01", 0}; }

// What a case puts at one layer: a value, or (nullopt) something there that cannot be read.
struct Put {
  RegLayer layer;
  std::optional<RegValue> value;
};
const std::nullopt_t kUnreadable = std::nullopt;

// Fills the fake registry for one case. The user's own layer lives in os.registry and the other
// layers in os.otherLayers, so the order of the puts does not matter as long as each layer appears
// once; a second value for the same layer would replace the first.
void Place(headless::HeadlessPlatform& os, const char* key, const char* name,
           const std::vector<Put>& puts) {
  for (const Put& put : puts) {
    // The unreadable mark covers the whole layer, whatever the key or name, and nothing here takes
    // it off again.
    if (!put.value)
      os.unreadableLayers.insert(put.layer);
    else if (put.layer == User)
      os.registry[key].values[name] = *put.value;
    else
      os.otherLayers[put.layer][key].values[name] = *put.value;
  }
}

class Layers : public testing_support::HeadlessTest {
 protected:
  // With no time for the loop, Run comes back while the form is still open, so the speed test can
  // look at it and close it itself. A test that needs the loop to run must raise this before
  // calling Run.
  Layers() { os.loopDeadlineMs = 0; }
  // Returns void because ASSERT_NE can only be used in a function that returns nothing. Place has
  // to come first, since the program reads its settings during this call.
  void Run(std::vector<std::string> arguments) {
    os.arguments = std::move(arguments);
    host::RunProgram(app);
    ASSERT_NE(slideshow::fmmain, nullptr);
  }
  // The texts the program stored as the user's speed, in order.
  std::vector<std::string> Writes() const { return os.CallsStartingWith("SetString("); }
  // A member rather than a local of Run, so that the form and Terminated() can still be examined
  // after Run has returned.
  forms::TApplication app;
};

// ---- The speed ----

struct SpeedCase {
  const char* name;
  std::vector<Put> layers;
  std::int32_t speed;
  bool writtenBack;  // whether the close stores it as the user's
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure;
// without it the parameter would appear as raw bytes.
void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.name; }

class SpeedLayers : public Layers, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedLayers, TheWinningValueRunsTheTimerAndOnlyTheUsersIsWrittenBack) {
  const SpeedCase& c = GetParam();
  Place(os, kSpeedKey, "speed", c.layers);
  Run({"/s"});
  auto* form = slideshow::fmmain;
  EXPECT_EQ(form->Speed, c.speed);
  // The interval follows from the speed: 0 gives 1200 ms, 4 gives 2000 and the user's own 10 gives
  // 3200.
  EXPECT_EQ(os.TimerInterval(), std::optional<unsigned>(c.speed * 200 + 1200));
  // The write-back happens on closing, so Writes() is only worth checking after this.
  form->Close();
  ASSERT_TRUE(app.Terminated());
  const std::vector<std::string> expected{
      "SetString(Software\\Orvane\\Tobble screen saver\\ScreenSaver,Speed," +
      std::to_string(c.speed) + ")"};
  EXPECT_EQ(Writes(), c.writtenBack ? expected : std::vector<std::string>{});
}

// An administrator's or default value counts only if it is a number from 0 to 9; otherwise the
// search moves on, so 10, "abc" and 0xFFFFFFFF (-1 when signed) are passed over. A user's value of
// another kind is passed over too, but text holds its place even when it is no number: "abc" gives
// 4 and hides the default's 8. The close stores the speed when it came from the user or is the
// built-in 4, and not when a policy or the default supplied it.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeedLayers,
    ::testing::Values(
        SpeedCase{"NothingAnywhere", {}, 4, true},
        SpeedCase{"UsersOwn", {{User, Text("2")}}, 2, true},
        SpeedCase{"DefaultAlone", {{SystemDefault, Text("7")}}, 7, false},
        SpeedCase{"UserOverDefault", {{SystemDefault, Text("7")}, {User, Text("2")}}, 2, true},
        SpeedCase{"DefaultUnderAnUnreadableUser", {{User, kUnreadable}, {SystemDefault, Text("7")}},
                  7, false},
        SpeedCase{"DefaultUnderAUserValueOfAnotherKind",
                  {{User, Binary()}, {SystemDefault, Text("7")}}, 7, false},
        SpeedCase{"UnreadableDefault", {{SystemDefault, kUnreadable}}, 4, true},
        SpeedCase{"DefaultOffThePanel", {{SystemDefault, Text("10")}}, 4, true},
        SpeedCase{"DefaultNoNumber", {{SystemDefault, Text("abc")}}, 4, true},
        SpeedCase{"MachineOverUser", {{MachinePolicy, Text("1")}, {User, Text("2")}}, 1, false},
        SpeedCase{"MachineOverEveryOther",
                  {{MachinePolicy, Text("0")}, {UserPolicy, Text("6")}, {User, Text("2")},
                   {SystemDefault, Text("8")}},
                  0, false},
        SpeedCase{"MachineDword", {{MachinePolicy, Dword(5)}, {User, Text("2")}}, 5, false},
        SpeedCase{"MachineHexText", {{MachinePolicy, Text("0x3")}}, 3, false},
        SpeedCase{"UserPolicyOverUser", {{UserPolicy, Text("6")}, {User, Text("2")}}, 6, false},
        SpeedCase{"UnreadableMachineLeavesItToTheUserPolicy",
                  {{MachinePolicy, kUnreadable}, {UserPolicy, Text("3")}, {User, Text("2")}}, 3,
                  false},
        SpeedCase{"UnreadableMachineLeavesItToTheUser",
                  {{MachinePolicy, kUnreadable}, {User, Text("2")}}, 2, true},
        SpeedCase{"MachineValueOfAnotherKindIsIgnored",
                  {{MachinePolicy, Binary()}, {User, Text("2")}}, 2, true},
        SpeedCase{"MachineOffThePanelIsIgnored",
                  {{MachinePolicy, Text("10")}, {User, Text("2")}}, 2, true},
        SpeedCase{"MachineBelowThePanelIsIgnored",
                  {{MachinePolicy, Dword(0xFFFFFFFF)}, {SystemDefault, Text("8")}}, 8, false},
        SpeedCase{"MachineNoNumberIsIgnored", {{MachinePolicy, Text("")}, {User, Text("2")}}, 2,
                  true},
        // The user's own value keeps its own rules: anything is taken, and no number reads as 4.
        SpeedCase{"UsersOwnOffThePanel", {{User, Text("10")}, {SystemDefault, Text("8")}}, 10,
                  true},
        SpeedCase{"UsersOwnNoNumber", {{User, Text("abc")}, {SystemDefault, Text("8")}}, 4,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The setup panel: what it shows and offers, and what a way out of it stores.
enum class WayOut { Ok, Enter, Cancel };
struct PanelCase {
  const char* name;
  std::vector<Put> layers;
  // The radio group runs from slow to fast against the speed, so the index is 9 minus the speed:
  // speed 2 is shown at 7, and speed 9 at 0.
  int shownIndex;
  bool offered;  // the radio group enabled, the administrator's note hidden
  WayOut wayOut;
  std::optional<const char*> stored;  // what the close writes, if anything
};
void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

class PanelLayers : public Layers, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelLayers, TheAdministratorsSpeedIsShownGreyedWithTheNoteAndNeverStored) {
  const PanelCase& c = GetParam();
  Place(os, kSpeedKey, "speed", c.layers);
  // Replaces the fixture's zero, which would end the loop before the step set for 500 ms could
  // run.
  os.loopDeadlineMs = 60000;
  // Left empty until the step runs, so a step that never ran fails the comparisons below instead
  // of passing on a default value.
  std::optional<int> shown;
  std::optional<bool> enabled, noted;
  os.At(500, [&] {
    auto* form = slideshow::fmmain;
    // The panel's state is taken before the way out is used, because that closes the form.
    shown = form->rgspeed->ItemIndex();
    enabled = form->rgspeed->Enabled();
    noted = form->lbAdministered->Showing();
    switch (c.wayOut) {
      case WayOut::Ok: form->BitBtn1->Click(); break;
      case WayOut::Enter: form->KeyPress('\r'); break;
      case WayOut::Cancel: form->BitBtn2->Click(); break;
    }
  });
  Run({"/c"});
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(shown, std::optional<int>(c.shownIndex));
  EXPECT_EQ(enabled, std::optional<bool>(c.offered));
  EXPECT_EQ(noted, std::optional<bool>(!c.offered));
  // Checked in every case, including those where the note is hidden.
  EXPECT_EQ(slideshow::fmmain->lbAdministered->Caption(),
            "Your administrator has set the message speed.");
  const std::vector<std::string> writes = Writes();
  if (c.stored) {
    // Must stop the test here on a wrong count, since the next line reads the first element.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], std::string("SetString(Software\\Orvane\\Tobble screen saver\\ScreenSaver,"
                                     "Speed,") + *c.stored + ")");
  } else {
    EXPECT_EQ(writes, std::vector<std::string>{});
  }
}

// Cancel does not mean that nothing is written: the user's own 2 is stored again on either way
// out. Under a policy no way out stores anything, and the default's 7 is stored after OK but not
// after Cancel.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelLayers,
    ::testing::Values(
        PanelCase{"NoPolicyOk", {{User, Text("2")}}, 7, true, WayOut::Ok, "2"},
        PanelCase{"NoPolicyCancel", {{User, Text("2")}}, 7, true, WayOut::Cancel, "2"},
        PanelCase{"MachinePolicyOk", {{MachinePolicy, Text("1")}, {User, Text("2")}}, 8, false,
                  WayOut::Ok, std::nullopt},
        PanelCase{"UserPolicyEnter", {{UserPolicy, Text("9")}}, 0, false, WayOut::Enter,
                  std::nullopt},
        PanelCase{"MachinePolicyCancel", {{MachinePolicy, Text("1")}}, 8, false, WayOut::Cancel,
                  std::nullopt},
        // The system's default is offered; it becomes the user's only when chosen with OK.
        PanelCase{"DefaultCancel", {{SystemDefault, Text("7")}}, 2, true, WayOut::Cancel,
                  std::nullopt},
        PanelCase{"DefaultOk", {{SystemDefault, Text("7")}}, 2, true, WayOut::Ok, "7"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The password ----

TEST(PasswordLayers, TheAdministratorCanOnlySwitchItOnAndWhatCannotBeReadIsLeftToTheLatch) {
  using enum PasswordSetting;
  struct Case {
    const char* name;
    std::vector<Put> layers;
    PasswordSetting setting;
  };
  // Layers are asked in the order machine, user policy, user, default, and the first that decides
  // ends the search. A policy of 0 decides nothing, so it cannot switch the password off, whereas
  // the user's 0 does decide and hides even an unreadable default. A value that is not a Dword
  // means On, even the text "0". Unlike the speed, an unreadable layer is not skipped: over the
  // user's 0 an unreadable machine policy gives Unreadable, not Off.
  const Case cases[] = {
      {"nothing anywhere", {}, Off},
      {"the user's own on", {{User, Dword(1)}}, On},
      {"the user's own off", {{User, Dword(0)}, {SystemDefault, Dword(1)}}, Off},
      {"the user's own as text", {{User, Text("0")}}, On},
      {"the user's own unreadable", {{User, kUnreadable}, {SystemDefault, Dword(0)}}, Unreadable},
      {"machine on over the user's off", {{MachinePolicy, Dword(1)}, {User, Dword(0)}}, On},
      {"user policy on over the user's off", {{UserPolicy, Dword(2)}, {User, Dword(0)}}, On},
      {"machine 0 leaves it to the user", {{MachinePolicy, Dword(0)}, {User, Dword(1)}}, On},
      {"machine 0 leaves it to the user policy",
       {{MachinePolicy, Dword(0)}, {UserPolicy, Dword(1)}, {User, Dword(0)}}, On},
      {"machine 0 and the user's off", {{MachinePolicy, Dword(0)}, {User, Dword(0)}}, Off},
      {"machine 0 leaves it to the default",
       {{MachinePolicy, Dword(0)}, {SystemDefault, Dword(1)}}, On},
      {"machine of another kind", {{MachinePolicy, Binary()}, {User, Dword(0)}}, On},
      {"machine unreadable over the user's off", {{MachinePolicy, kUnreadable}, {User, Dword(0)}},
       Unreadable},
      {"the default on", {{SystemDefault, Dword(1)}}, On},
      {"the default off", {{SystemDefault, Dword(0)}}, Off},
      {"the default unreadable", {{SystemDefault, kUnreadable}}, Unreadable},
      {"the default unreadable under the user's off", {{User, Dword(0)}, {SystemDefault, kUnreadable}},
       Off},
  };
  for (const Case& c : cases) {
    // A new platform for each case, because values and unreadable marks left by one row would
    // otherwise reach the next.
    headless::HeadlessPlatform os;
    Place(os, kDesktopKey, "screensaveusepassword", c.layers);
    // The setting is read directly, without running the program. The name is added because all
    // rows share this one check, and EXPECT lets the remaining rows run after a failure.
    EXPECT_EQ(settings::ReadPasswordSetting(os), c.setting) << c.name;
  }
}

}  // namespace
