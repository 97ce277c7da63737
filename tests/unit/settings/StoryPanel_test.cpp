// The story choice on the setup panel: chosen through the file dialog, checked, shown with its
// problems, and stored on OK only when it is the user's own and plays as it is.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/Program.h"
#include "posix/FileTestSupport.h"
#include "slideshow/MainForm.h"
#include "support/HeadlessTest.h"

namespace {

using platform::RegType;
using platform::RegValue;
using posixfs::testsupport::TempDir;
using posixfs::testsupport::WriteBytes;

constexpr const char* kKey = "software\\orvane\\tobble screen saver\\screensaver";

// Runs the real settings panel over story files on disk, with the file dialog's answers queued in
// os.fileDialogAnswers. Tests put the stored story and the answers in place first, then call
// Settings, which returns after the panel has closed.
class StoryPanel : public testing_support::HeadlessTest {
 protected:
  StoryPanel() {
    os.loopDeadlineMs = 60000;
    WriteBytes(good, "name: Pip\n[photo] pip.jpg\nHello.\n");
    WriteBytes(dir / "pip.jpg", "a photo the headless decoder knows by its path");
    // The file's bytes are no image; this entry, keyed by the same path, is what lets the photo
    // decode.
    os.photos[dir / "pip.jpg"] = forms::TRgb{10, 20, 30};
    WriteBytes(bad, "name: Rex\n\n[photo] nowhere.jpg\n");
  }
  // Bypasses SetString, so StoryWritten answers only for writes the program makes.
  void StoreUsers(const std::string& path) {
    os.registry[kKey].values["story"] = RegValue{RegType::String, path, 0};
  }
  std::optional<std::string> StoredStory() const {
    auto key = os.registry.find(kKey);
    if (key == os.registry.end()) return std::nullopt;
    auto value = key->second.values.find("story");
    if (value == key->second.values.end()) return std::nullopt;
    return value->second.text;
  }
  // Runs the settings; `act` runs on the shown panel, then `leave` (OK unless given).
  void Settings(const std::function<void(slideshow::Tfmmain&)>& act,
                std::vector<std::string> arguments = {"/c"}, bool ok = true) {
    // Queued before RunProgram, which does not return until the panel closes; what is captured by
    // reference is therefore still alive when this runs.
    os.At(500, [&, ok] {
      act(*slideshow::fmmain);
      (ok ? slideshow::fmmain->BitBtn1 : slideshow::fmmain->BitBtn2)->Click();
    });
    os.arguments = std::move(arguments);
    host::RunProgram(app);
    ASSERT_TRUE(app.Terminated());
  }
  // Looks for the story's own write, because closing the panel may also write the speed through
  // SetString. Comparing the stored value alone would miss a rewrite of the same path.
  bool StoryWritten() const {
    for (const std::string& call : os.CallsStartingWith("SetString("))
      if (call.find(",Story,") != std::string::npos) return true;
    return false;
  }
  // Hidden labels are skipped: only lines the user can see count, in label order.
  std::vector<std::string> ShownProblems(const slideshow::Tfmmain& form) const {
    std::vector<std::string> lines;
    for (auto* label : form.lbProblem)
      if (label->Visible()) lines.push_back(label->Caption());
    return lines;
  }
  // Declared before good and bad, whose initialisers build on it; the constructor body then writes
  // files to both.
  TempDir dir;
  const std::string good = dir / "pip.txt";
  const std::string bad = dir / "rex.txt";
  forms::TApplication app;
};

TEST_F(StoryPanel, AChosenStoryIsCheckedSelectedAndStoredOnOk) {
  os.fileDialogAnswers = {good};
  int indexBefore = -1, indexAfter = -1;
  // A filler to be overwritten, so the empty list expected below proves that the callback ran.
  std::vector<std::string> problems{"not read"};
  Settings([&](slideshow::Tfmmain& form) {
    indexBefore = form.rgstory->ItemIndex();
    form.btChoose->Click();
    indexAfter = form.rgstory->ItemIndex();
    problems = ShownProblems(form);
  });
  EXPECT_EQ(indexBefore, 0);  // nothing stored: the Tobble story
  EXPECT_EQ(indexAfter, 1);
  EXPECT_EQ(problems, std::vector<std::string>{});
  const auto dialogs = os.CallsStartingWith("ChooseFileToOpen(");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].find(", Choose your pet's story, , Story files *.txt)"), std::string::npos)
      << dialogs[0];
  EXPECT_EQ(StoredStory(), good);
}

TEST_F(StoryPanel, AStoryWithProblemsShowsThemWithTheirLinesAndIsNotTaken) {
  StoreUsers(good);
  os.fileDialogAnswers = {bad};
  int index = -1;
  std::string path;
  std::vector<std::string> problems;
  Settings([&](slideshow::Tfmmain& form) {
    form.btChoose->Click();
    index = form.rgstory->ItemIndex();
    path = form.lbStoryFile->Caption();
    problems = ShownProblems(form);
  });
  // The dialog starts at the stored story; the earlier choice stays selected and stored.
  EXPECT_NE(os.CallsStartingWith("ChooseFileToOpen(").at(0).find(", " + good + ", "),
            std::string::npos);
  EXPECT_EQ(index, 1);
  // Compares just the last seven characters, the length of "pip.txt", as the directory has a new
  // name in each run.
  EXPECT_EQ(path.substr(path.size() - 7), "pip.txt");
  ASSERT_FALSE(problems.empty());
  // rfind with start 0 is a starts-with test; what follows in the message is left out of the
  // comparison.
  EXPECT_EQ(problems[0].rfind("rex.txt:3: the photo \"nowhere.jpg\" was not found", 0), 0u)
      << problems[0];
  EXPECT_EQ(StoredStory(), good);
}

TEST_F(StoryPanel, CancelStoresNothingAndACancelledDialogChangesNothing) {
  StoreUsers(good);
  // Answers are taken in order, one for each click: the first dialog is cancelled, the second
  // returns the story with problems.
  os.fileDialogAnswers = {std::nullopt, bad};
  int index = -1;
  Settings(
      [&](slideshow::Tfmmain& form) {
        form.btChoose->Click();  // cancelled
        index = form.rgstory->ItemIndex();
        form.rgstory->SetItemIndex(0);
        form.btChoose->Click();  // a story with problems, then Cancel
      },
      {"/c"}, false);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(StoredStory(), good);
  EXPECT_FALSE(StoryWritten());
}

TEST_F(StoryPanel, AStoredStoryThatNoLongerPlaysShowsItsProblemsAndIsNotStoredAgain) {
  StoreUsers(bad);
  std::vector<std::string> problems;
  // No click on the choose button: the problems are already up when the panel opens on the stored
  // path.
  Settings([&](slideshow::Tfmmain& form) { problems = ShownProblems(form); });
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].rfind("rex.txt:3: ", 0), 0u) << problems[0];
  EXPECT_EQ(StoredStory(), bad);
  EXPECT_FALSE(StoryWritten());
}

// Who chose the story decides whether OK stores what the panel shows.
enum class Holder { Nobody, User, Administrator };
struct OwnerCase {
  const char* name;
  Holder holder;           // who stored the good story
  bool fromSwitch;         // "-story" names it on the command line
  bool chooseTobble;       // the user picks "The Tobble story" before OK
  bool stored;             // OK stores the choice ("" for the Tobble story): a change made here
};
void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

class StoryOwner : public StoryPanel, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(StoryOwner, OkStoresOnlyTheUsersOwnChoice) {
  const OwnerCase& c = GetParam();
  if (c.holder == Holder::User) StoreUsers(good);
  if (c.holder == Holder::Administrator)
    os.otherLayers[platform::RegLayer::MachinePolicy][kKey].values["story"] =
        RegValue{RegType::String, good, 0};
  std::vector<std::string> arguments{"/c"};
  if (c.fromSwitch) arguments.insert(arguments.end(), {"-story", good});
  bool enabled = false, chooseEnabled = false, noteShown = false;
  int index = -1;
  Settings(
      [&](slideshow::Tfmmain& form) {
        enabled = form.rgstory->Enabled();
        chooseEnabled = form.btChoose->Enabled();
        noteShown = form.lbStoryAdministered->Visible();
        index = form.rgstory->ItemIndex();
        // Also done when the group is disabled, to show that OK ignores a change under an
        // administrator's story.
        if (c.chooseTobble) form.rgstory->SetItemIndex(0);
      },
      arguments);
  const bool administered = c.holder == Holder::Administrator;
  EXPECT_EQ(index, c.holder != Holder::Nobody || c.fromSwitch ? 1 : 0);
  EXPECT_EQ(enabled, !administered);
  EXPECT_EQ(chooseEnabled, !administered);
  EXPECT_EQ(noteShown, administered);
  EXPECT_EQ(StoryWritten(), c.stored);
  if (c.stored) {
    EXPECT_EQ(StoredStory(), c.chooseTobble ? "" : good);
  }
}

// What counts is a change made on the panel. NobodyTobbleChosen picks item 0, which was already
// shown, and stores nothing; SwitchThenTobbleChosen moves from the switch's item 1 to 0 and
// stores. A switch left alone is not stored, with or without a user's story beneath it.
INSTANTIATE_TEST_SUITE_P(
    Holders, StoryOwner,
    ::testing::Values(
        OwnerCase{"Nobody", Holder::Nobody, false, false, false},
        OwnerCase{"NobodyTobbleChosen", Holder::Nobody, false, true, false},
        OwnerCase{"User", Holder::User, false, false, false},
        OwnerCase{"UserChoosesTobble", Holder::User, false, true, true},
        OwnerCase{"Administrator", Holder::Administrator, false, false, false},
        OwnerCase{"AdministratorOverAChoice", Holder::Administrator, false, true, false},
        OwnerCase{"Switch", Holder::Nobody, true, false, false},
        OwnerCase{"SwitchOverTheUsers", Holder::User, true, false, false},
        OwnerCase{"SwitchThenTobbleChosen", Holder::Nobody, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryPanel, ProblemsAreWrappedToThePanelAndCutWhenThereAreTooMany) {
  std::string many = "name: Rex\n";
  for (int i = 0; i < 5; ++i) many += "[photo] far/away/folder/gone" + std::to_string(i) + ".jpg\n";
  WriteBytes(bad, many);
  os.fileDialogAnswers = {bad};
  std::vector<std::string> lines;
  int width = 0;
  forms::TFont font;
  Settings([&](slideshow::Tfmmain& form) {
    form.btChoose->Click();
    lines = ShownProblems(form);
    // Width and font are copied while the panel is up, to measure the lines after it has closed.
    width = form.lbProblem[0]->Width();
    font = form.lbProblem[0]->Font();
  });
  ASSERT_EQ(lines.size(), std::size_t{slideshow::Tfmmain::kProblemLines});
  EXPECT_EQ(lines[0].rfind("rex.txt:2: the photo", 0), 0u) << lines[0];
  for (const std::string& line : lines)
    EXPECT_LE(os.Text().DrawnWidth(font, line), width) << line;
  EXPECT_EQ(lines.back(), "(more problems follow: fix these first)");
  // The first problem reads whole across its lines, its path (longer than a line) cut between
  // characters.
  const std::string first = "rex.txt:2: the photo \"far/away/folder/gone0.jpg\" was not found "
                            "(looked for " + dir / "far/away/folder/gone0.jpg" +
                            "); paths are relative to the story's folder";
  std::string joined;
  // Gathers lines only until they are as long as the first problem, so later problems stay out of
  // the comparison.
  for (std::size_t i = 0; i < lines.size() && joined.size() < first.size(); ++i)
    joined += " " + lines[i];
  // Wrapping drops spaces at some breaks and the join adds one inside the cut path, so both sides
  // are compared without spaces; a lost or doubled character still shows.
  const auto unspaced = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  EXPECT_EQ(unspaced(joined), unspaced(first));
}

}  // namespace
