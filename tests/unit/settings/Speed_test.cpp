// The message speed: the stored text, the radio item and tick interval it gives, and what the
// setup panel's buttons and the close box store, on the real saver form.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/Program.h"
#include "settings/Speed.h"
#include "slideshow/MainForm.h"
#include "support/HeadlessTest.h"

namespace {

using platform::RegType;
using platform::RegValue;

// The registry's key paths as the headless registry files them (lower case).
constexpr const char* kProgramKey = "software\\orvane\\tobble screen saver";
constexpr const char* kSpeedKey = "software\\orvane\\tobble screen saver\\screensaver";

RegValue Text(const char* text) { return RegValue{RegType::String, text, 0}; }
RegValue Dword(std::uint32_t value) { return RegValue{RegType::Dword, "", value}; }
RegValue Binary() { return RegValue{RegType::Other, "\x01\x02", 0}; }

// Starts the whole program on a headless system with a chosen stored speed. Store has to come
// before Run, which reads the registry as it starts; Stored then shows what the program left
// behind.
class SpeedProgram : public testing_support::HeadlessTest {
 protected:
  // With no time allowed the loop gives up at once, so Run returns while the form is still open
  // and a test can inspect it and close it by hand. Tests that act from inside the loop raise this
  // first.
  SpeedProgram() { os.loopDeadlineMs = 0; }
  void Store(const std::optional<RegValue>& value) {
    // Put straight into the map, so it leaves no SetString call behind for the tests that count
    // them.
    if (value) os.registry[kSpeedKey].values["speed"] = *value;
  }
  void Run(std::vector<std::string> arguments) {
    os.arguments = std::move(arguments);
    host::RunProgram(app);
    ASSERT_NE(slideshow::fmmain, nullptr);
  }
  std::optional<RegValue> Stored() const {
    auto key = os.registry.find(kSpeedKey);
    if (key == os.registry.end()) return std::nullopt;
    auto value = key->second.values.find("speed");
    if (value == key->second.values.end()) return std::nullopt;
    return value->second;
  }
  forms::TApplication app;
};

// The whole text has to be a number: "3 " with its trailing space and "0x" without digits fall
// back to 4. Hexadecimal may fill all 32 bits and wraps, so "0x80000000" is the smallest int32,
// while the decimal 2147483648 is out of range and gives 4. Values outside the panel's 0 to 9 pass
// through unchanged.
TEST(SpeedText, ReadsDecimalAndHexadecimalAndFallsBackToFour) {
  const struct {
    const char* text;
    std::int32_t speed;
  } cases[] = {
      {"4", 4},       {"0x3", 3},   {"0X3", 3},        {"$A", 10},  {"$a", 10},
      {"abc", 4},     {"", 4},      {"10", 10},        {"-1", -1},  {"+7", 7},
      {"0x", 4},      {"0xg", 4},   {"x3", 4},         {"00x3", 4}, {"3 ", 4},
      {"0x80000000", std::numeric_limits<std::int32_t>::min()},     {"2147483648", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(settings::SpeedFromText(c.text), c.speed) << c.text;
}

// The interval is 1200 + 200 * speed milliseconds and has to be positive and fit a timer. Speed -6
// gives 0 and -7 gives -200, so both get the default 2000; 10737412 gives 2147483600 and still
// fits, and one more gives 2147483800, which does not.
TEST(SpeedInterval, TimerGetsTheDefaultIntervalWhereTheSpeedsIntervalIsNoTimersInterval) {
  const struct {
    std::int32_t speed;
    unsigned interval;
  } cases[] = {
      {9, 3000},        {4, 2000},       {0, 1200},          {-5, 200},
      {-6, 2000},       {-7, 2000},      {10737412, 2147483600u}, {10737413, 2000},
      {std::numeric_limits<std::int32_t>::max(), 2000},
      {std::numeric_limits<std::int32_t>::min(), 2000},
  };
  for (const auto& c : cases) EXPECT_EQ(settings::TimerIntervalFor(c.speed), c.interval) << c.speed;
  // The result needs 64 bits: 2147483647 * 200 + 1200 wrapped to 32 could pass for a valid
  // interval.
  EXPECT_EQ(settings::SpeedInterval(std::numeric_limits<std::int32_t>::max()), 429496730600LL);
}

// A stored value as a full-screen run sees it: the radio item, the speed, the interval of the
// running tick timer, and the text the close writes back.
struct StoredSpeedCase {
  const char* name;
  std::optional<RegValue> stored;
  // 9 - speed for speeds 0 to 9, so the slowest comes first. Speeds above 9 select nothing (-1)
  // and those below 0 select the last item, 9.
  int radioIndex;
  std::int32_t speed;
  unsigned interval;
  const char* savedText;
};
void PrintTo(const StoredSpeedCase& c, std::ostream* out) { *out << c.name; }

class StoredSpeed : public SpeedProgram, public ::testing::WithParamInterface<StoredSpeedCase> {};

TEST_P(StoredSpeed, SetsTheRadioItemAndTickIntervalAndIsWrittenBackOnClose) {
  const StoredSpeedCase& c = GetParam();
  Store(c.stored);
  Run({"/s"});
  auto* form = slideshow::fmmain;
  EXPECT_EQ(form->Speed, c.speed);
  EXPECT_EQ(form->rgspeed->ItemIndex(), c.radioIndex);
  EXPECT_EQ(os.TimerInterval(), std::optional<unsigned>(c.interval));

  // Closing writes the speed back. The checks above come first, while the form is open and its
  // timer runs.
  form->Close();
  EXPECT_TRUE(app.Terminated());
  const auto saved = Stored();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->type, RegType::String);
  EXPECT_EQ(saved->text, c.savedText);
}

// "0x3" traces as speed 3, item 9 - 3 = 6, 1200 + 600 = 1800 ms and "3" on close. Dword 0xFFFFFFFF
// is read as signed, so it becomes -1, item 9, 1000 ms. An unusable interval changes only the
// timer: "-7" ticks at 2000 ms yet is saved as "-7".
INSTANTIATE_TEST_SUITE_P(
    Values, StoredSpeed,
    ::testing::Values(
        StoredSpeedCase{"Nothing", std::nullopt, 5, 4, 2000, "4"},
        StoredSpeedCase{"Slowest", Text("9"), 0, 9, 3000, "9"},
        StoredSpeedCase{"Six", Text("6"), 3, 6, 2400, "6"},
        StoredSpeedCase{"Fastest", Text("0"), 9, 0, 1200, "0"},
        StoredSpeedCase{"LowerHexPrefix", Text("0x3"), 6, 3, 1800, "3"},
        StoredSpeedCase{"UpperHexPrefix", Text("0X3"), 6, 3, 1800, "3"},
        StoredSpeedCase{"Dollar", Text("$A"), -1, 10, 3200, "10"},
        StoredSpeedCase{"Letters", Text("abc"), 5, 4, 2000, "4"},
        StoredSpeedCase{"Empty", Text(""), 5, 4, 2000, "4"},
        StoredSpeedCase{"Ten", Text("10"), -1, 10, 3200, "10"},
        StoredSpeedCase{"MinusOne", Text("-1"), 9, -1, 1000, "-1"},
        StoredSpeedCase{"MinusFive", Text("-5"), 9, -5, 200, "-5"},
        StoredSpeedCase{"ZeroInterval", Text("-6"), 9, -6, 2000, "-6"},
        StoredSpeedCase{"NegativeInterval", Text("-7"), 9, -7, 2000, "-7"},
        StoredSpeedCase{"Largest", Text("2147483647"), -1, 2147483647, 2000, "2147483647"},
        StoredSpeedCase{"Smallest", Text("-2147483648"), 9,
                        std::numeric_limits<std::int32_t>::min(), 2000, "-2147483648"},
        StoredSpeedCase{"Dword", Dword(7), 2, 7, 2600, "7"},
        StoredSpeedCase{"NegativeDword", Dword(0xFFFFFFFF), 9, -1, 1000, "-1"},
        StoredSpeedCase{"OtherType", Binary(), 5, 4, 2000, "4"}),
    [](const auto& info) { return std::string(info.param.name); });

// The setup panel: a selection, then a way out; the close stores what the way out leaves.
enum class WayOut { Ok, Enter, Cancel, Esc, CloseBox };
struct PanelCase {
  const char* name;
  std::optional<RegValue> stored;
  int shownIndex;
  std::optional<int> chosenIndex;
  WayOut wayOut;
  const char* savedText;
};
void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

class SetupPanel : public SpeedProgram, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(SetupPanel, StoresTheChosenSpeedAfterOkAndTheLoadedOneOtherwise) {
  const PanelCase& c = GetParam();
  Store(c.stored);
  // The fixture's 0 would end the loop before the action at 500 ms.
  os.loopDeadlineMs = 60000;
  // Optional, because -1 is a real answer here (no item selected) and must differ from a callback
  // that never ran.
  std::optional<int> shown;
  os.At(500, [&] {
    auto* form = slideshow::fmmain;
    shown = form->rgspeed->ItemIndex();
    if (c.chosenIndex) form->rgspeed->SetItemIndex(*c.chosenIndex);
    switch (c.wayOut) {
      case WayOut::Ok: form->BitBtn1->Click(); break;
      case WayOut::Enter: form->KeyPress('\r'); break;
      case WayOut::Cancel: form->BitBtn2->Click(); break;
      case WayOut::Esc: form->KeyPress(27); break;
      case WayOut::CloseBox: form->Close(); break;
    }
  });
  Run({"/c"});
  EXPECT_EQ(shown, std::optional<int>(c.shownIndex));
  EXPECT_TRUE(app.Terminated());
  // Tells a panel that closed by its way out from a loop that ran into its deadline.
  EXPECT_FALSE(Called("LoopGaveUp"));
  EXPECT_FALSE(os.HasTimer());  // the setup panel never ticks
  const auto saved = Stored();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->text, c.savedText);
}

// Item i stands for speed 9 - i: choosing item 0 stores "9", item 9 stores "0". OK reads the
// selection back, so a stored -1, shown as item 9, becomes "0", while 10 selects nothing and stays
// "10". Cancel, Esc and the close box keep the loaded speed, even one without a usable interval
// such as -7.
INSTANTIATE_TEST_SUITE_P(
    Choices, SetupPanel,
    ::testing::Values(
        PanelCase{"NothingStoredCancel", std::nullopt, 5, std::nullopt, WayOut::Cancel, "4"},
        PanelCase{"ChooseOneOk", std::nullopt, 5, 0, WayOut::Ok, "9"},
        PanelCase{"ChooseTenEnter", std::nullopt, 5, 9, WayOut::Enter, "0"},
        PanelCase{"ChooseThenCancel", Text("2"), 7, 0, WayOut::Cancel, "2"},
        PanelCase{"ChooseThenEsc", Text("2"), 7, 0, WayOut::Esc, "2"},
        PanelCase{"ChooseThenCloseBox", Text("2"), 7, 0, WayOut::CloseBox, "2"},
        PanelCase{"TenSelectsNothingOk", Text("10"), -1, std::nullopt, WayOut::Ok, "10"},
        PanelCase{"MinusOneSelectsTenOk", Text("-1"), 9, std::nullopt, WayOut::Ok, "0"},
        PanelCase{"LargestCancelKeepsIt", Text("2147483647"), -1, std::nullopt, WayOut::Cancel,
                  "2147483647"},
        PanelCase{"ZeroIntervalCloseBoxKeepsIt", Text("-7"), 9, std::nullopt, WayOut::CloseBox,
                  "-7"}),
    [](const auto& info) { return std::string(info.param.name); });

// A speed given by a switch is used and shown, and stays the switch's: only a speed chosen on the
// panel is stored over the user's own.
struct SwitchCase {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<int> chosenIndex;
  WayOut wayOut;
  int shownIndex;
  // nullopt means no SetString call at all, not even one repeating the user's own value.
  std::optional<const char*> written;  // what the close writes, if anything
};
void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class SwitchedSpeed : public SpeedProgram, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchedSpeed, IsShownAndUsedButNeverStoredUnlessChosen) {
  const SwitchCase& c = GetParam();
  // Unlike the speeds the switches below give (0 and 7), so a switch's speed leaking into the
  // registry shows.
  Store(Text("2"));
  os.loopDeadlineMs = 60000;
  std::optional<int> shown;
  std::optional<unsigned> interval;
  os.At(500, [&] {
    auto* form = slideshow::fmmain;
    shown = form->rgspeed->ItemIndex();
    interval = form->tmSpeed->Interval();
    if (c.chosenIndex) form->rgspeed->SetItemIndex(*c.chosenIndex);
    switch (c.wayOut) {
      case WayOut::Ok: form->BitBtn1->Click(); break;
      case WayOut::Cancel: form->BitBtn2->Click(); break;
      // FastestFullScreen comes here: its Esc is played as an ordinary key, which ends the
      // full-screen saver.
      default: form->KeyPress('a'); break;
    }
  });
  Run(c.arguments);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(shown, std::optional<int>(c.shownIndex));
  // Turns the item back into its speed, for item 2 that is 9 - 2 = 7 and so 2600 ms. This holds
  // only for cases whose speed lies in 0 to 9, where items and speeds match one to one.
  EXPECT_EQ(interval, std::optional<unsigned>(settings::TimerIntervalFor(9 - c.shownIndex)));
  const auto writes = os.CallsStartingWith("SetString(");
  if (c.written) {
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Stored()->text, *c.written);
  } else {
    EXPECT_EQ(writes, std::vector<std::string>{});
    EXPECT_EQ(Stored()->text, "2");
  }
}

// The switch counts the panel's items from 1: 3 is item 2, speed 7, and 10 is item 9, speed 0. 11
// names no item, so the user's 2 is shown at item 7 and the close writes that "2" back, as in a
// run without a switch.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchedSpeed,
    ::testing::Values(
        SwitchCase{"FastestFullScreen", {"/s", "-speed", "10"}, std::nullopt, WayOut::Esc, 9,
                   std::nullopt},
        SwitchCase{"PanelOkUnchanged", {"/c", "-speed", "3"}, std::nullopt, WayOut::Ok, 2,
                   std::nullopt},
        SwitchCase{"PanelCancel", {"/c", "-speed", "3"}, 0, WayOut::Cancel, 2, std::nullopt},
        SwitchCase{"PanelChosenOk", {"/c", "-speed", "3"}, 0, WayOut::Ok, 2, "9"},
        SwitchCase{"OffThePanelLeavesTheUsers", {"/c", "-speed", "11"}, std::nullopt, WayOut::Ok,
                   7, "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading the speed leaves the program's key behind, in every mode, before anything is written.
class FirstStart : public SpeedProgram,
                   public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(FirstStart, LeavesTheProgramsKeyWithoutWritingTheSpeed) {
  // Windows for the modes that name one on the command line; their numbers match the /p and /a
  // arguments in the table, and they are added before Run looks for them.
  os.AddWindow("preview", 1234);
  os.AddWindow("owner", 4321);
  Run(GetParam());
  EXPECT_TRUE(os.KeyExists(kProgramKey));
  // Only a close writes the speed; these starts end without one, or have not ended yet.
  EXPECT_TRUE(os.CallsStartingWith("SetString(").empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, FirstStart,
                         ::testing::Values(std::vector<std::string>{"/s"},
                                           std::vector<std::string>{"/p", "1234"},
                                           std::vector<std::string>{"/c"},
                                           std::vector<std::string>{"/a", "4321"},
                                           std::vector<std::string>{}));

}  // namespace

namespace {

// Locked before the start, so nothing can be written while the speed is loaded; the stored 2 must
// still arrive, as item 9 - 2 = 7, with no exception reported. The loop gives up at once, so no
// closing write takes place.
TEST_F(SpeedProgram, UnwritableRegistryStillShowsWhatIsStored) {
  Store(Text("2"));
  os.registryWritable = false;
  Run({"/c"});
  EXPECT_EQ(slideshow::fmmain->Speed, 2);
  EXPECT_EQ(slideshow::fmmain->rgspeed->ItemIndex(), 7);
  EXPECT_TRUE(os.exceptions.empty());
}

// The order matters: the start runs with a writable registry, then only the write on close fails.
// That failure is reported once and does not keep the program from ending.
TEST_F(SpeedProgram, UnwritableRegistryIsReportedAndTheSaverStillCloses) {
  Run({"/s"});
  os.registryWritable = false;
  slideshow::fmmain->KeyPress('a');
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(os.exceptions.size(), 1u);
}

}  // namespace
