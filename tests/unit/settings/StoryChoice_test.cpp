// Which story wins over the layers and a command-line switch, and how the user's choice is kept.
#include "settings/StoryChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/HeadlessTest.h"

namespace {

using platform::RegLayer;
using platform::RegType;
using platform::RegValue;
using settings::Source;
using enum platform::RegLayer;

constexpr const char* kKey = "software\\orvane\\tobble screen saver\\screensaver";
// A path with non-ASCII folders, compared whole, so a character lost on the way through a layer or
// the store fails the test.
constexpr const char* kPets = "D:\\Фото\\小狗\\story.txt";

RegValue Text(const char* text) { return RegValue{RegType::String, text, 0}; }

struct Put {
  RegLayer layer;
  std::optional<RegValue> value;  // nullopt: something there that cannot be read
};

struct StoryCase {
  const char* name;
  std::vector<Put> layers;
  std::optional<std::string> fromSwitch;
  std::string story;
  Source source;
};
void PrintTo(const StoryCase& c, std::ostream* out) { *out << c.name; }

class StoryLayers : public testing_support::HeadlessTest,
                    public ::testing::WithParamInterface<StoryCase> {};

TEST_P(StoryLayers, TheAdministratorThenTheSwitchThenTheUserThenTheDefault) {
  const StoryCase& c = GetParam();
  // The user's values sit in a map of their own, those of the other layers in otherLayers; an
  // unreadable layer is marked as a whole and gets no value.
  for (const Put& put : c.layers) {
    if (!put.value)
      os.unreadableLayers.insert(put.layer);
    else if (put.layer == User)
      os.registry[kKey].values["story"] = *put.value;
    else
      os.otherLayers[put.layer][kKey].values["story"] = *put.value;
  }
  const auto decided = settings::DecideStory(os, c.fromSwitch);
  EXPECT_EQ(decided.value, c.story);
  // The source is checked apart from the text, since the same text could come from more than one
  // layer.
  EXPECT_EQ(decided.source, c.source);
}

// A layer decides only when it holds readable text. In ANumberIsNoStory the machine policy holds
// Dword 1 and is passed over for the user's path; in PolicyOverSwitch it holds text, and "m.txt"
// beats both the switch and the user. An unreadable user layer is likewise skipped, so the system
// default "d" plays.
INSTANTIATE_TEST_SUITE_P(
    Table, StoryLayers,
    ::testing::Values(
        StoryCase{"NothingPlaysTheBuiltIn", {}, std::nullopt, "", Source::BuiltIn},
        StoryCase{"UsersOwnInAnyLanguage", {{User, Text(kPets)}}, std::nullopt, kPets,
                  Source::User},
        StoryCase{"UsersOwnBuiltInChoice", {{User, Text("")}, {SystemDefault, Text("x")}},
                  std::nullopt, "", Source::User},
        StoryCase{"SwitchOverUser", {{User, Text(kPets)}}, "e.txt", "e.txt", Source::CommandLine},
        StoryCase{"PolicyOverSwitch", {{MachinePolicy, Text("m.txt")}, {User, Text(kPets)}},
                  "e.txt", "m.txt", Source::Administrator},
        StoryCase{"UserPolicy", {{UserPolicy, Text("u.txt")}}, std::nullopt, "u.txt",
                  Source::Administrator},
        StoryCase{"DefaultUnderAnUnreadableUser", {{User, std::nullopt}, {SystemDefault, Text("d")}},
                  std::nullopt, "d", Source::SystemDefault},
        StoryCase{"ANumberIsNoStory",
                  {{MachinePolicy, RegValue{RegType::Dword, "", 1}}, {User, Text(kPets)}},
                  std::nullopt, kPets, Source::User}),
    [](const auto& info) { return std::string(info.param.name); });

using StoryStore = testing_support::HeadlessTest;

// DecideStory, called without a switch, has to read the saved path back. The call list must hold
// exactly one write, logged with the key in mixed case, though the registry map files it in lower
// case.
TEST_F(StoryStore, TheChoiceIsStoredAsTheUsersOwnBesideTheSpeed) {
  settings::SaveStoryChoice(os, kPets);
  EXPECT_EQ(settings::DecideStory(os).value, kPets);
  EXPECT_EQ(os.CallsStartingWith("SetString("),
            std::vector<std::string>{std::string("SetString(Software\\Orvane\\Tobble screen "
                                                 "saver\\ScreenSaver,Story,") + kPets + ")"});
}

}  // namespace
