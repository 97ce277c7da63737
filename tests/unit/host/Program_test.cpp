// The whole program on the headless platform: the guard, the start order, the modes' effects.
#include <gtest/gtest.h>

#include "about/AboutBox.h"
#include "funlib/Instance.h"
#include "host/Program.h"
#include "slideshow/MainForm.h"
#include "support/HeadlessTest.h"

namespace {

class ProgramStart : public testing_support::HeadlessTest {
 protected:
  ProgramStart() { os.loopDeadlineMs = 0; }
  int Start(std::vector<std::string> arguments) {
    os.arguments = std::move(arguments);
    return host::RunProgram(app);
  }
  forms::TApplication app;
};

TEST_F(ProgramStart, FullScreenEntersTheModeBeforeFormCreateAndShowsAfterIt) {
  EXPECT_EQ(Start({"/s"}), 0);
  const auto mode = IndexOf("SetScreenSaverRunning(1)");
  const auto create = IndexOf("Now");          // FormCreate seeds the random numbers
  const auto show = IndexOf("CreateKey(*");    // FormShow loads the speed
  ASSERT_GE(mode, 0);
  EXPECT_LT(mode, create);
  EXPECT_LT(create, show);
  EXPECT_EQ(app.Forms().size(), 2u);
  EXPECT_EQ(os.windows[app.Handle()].caption, "Tobble Screen Saver");
}

TEST_F(ProgramStart, PasswordModeRunsTheDialogStillCreatesBothFormsAndEndsWithoutWaiting) {
  os.AddWindow("owner", 4321);
  bool inputRan = false;
  os.At(0, [&] { inputRan = true; });
  os.loopDeadlineMs = 60000;
  Start({"/a", "4321"});
  const auto dialog = IndexOf("ChangePassword(4321)");
  ASSERT_GE(dialog, 0);
  EXPECT_LT(dialog, IndexOf("Now"));
  EXPECT_LT(IndexOf("Now"), IndexOf("CreateKey(*"));
  ASSERT_EQ(app.Forms().size(), 2u);
  EXPECT_NE(dynamic_cast<about::TAboutBox*>(app.Forms()[1].get()), nullptr);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(inputRan);
  EXPECT_FALSE(Called("LoopGaveUp"));
}

TEST_F(ProgramStart, SecondCopyInAnyModeEndsAtOnceAndANewStartAfterTheFirstEndedRuns) {
  auto first = std::make_unique<headless::HeadlessPlatform>(std::vector<std::string>{"/p", "1234"});
  first->loopDeadlineMs = 0;
  platform::Install(first.get());
  {
    forms::TApplication running;
    host::RunProgram(running);
    platform::Install(&os);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"/p", "1234"}, {"/s"}, {"/c"}, {"/a"}, {}}) {
      forms::TApplication second;
      os.arguments = args;
      os.calls.clear();
      EXPECT_EQ(host::RunProgram(second), 0);
      EXPECT_TRUE(second.Forms().empty());
      ASSERT_EQ(os.calls.size(), 2u);
      EXPECT_EQ(os.calls[0], "CreateGuard(@Ov Tobble screen saver#)");
      EXPECT_EQ(IndexOf("CloseGuard(*"), 1);
    }
    platform::Install(first.get());
  }
  first.reset();  // the first copy ends: the system frees its guard
  platform::Install(&os);
  Start({"/s"});
  EXPECT_EQ(app.Forms().size(), 2u);
}

TEST_F(ProgramStart, GuardNameBackslashesBecomeExclamationMarks) {
  EXPECT_TRUE(funlib::IsFirstInstance("a\\b\\c"));
  EXPECT_TRUE(Called("CreateGuard(a!b!c)"));
  EXPECT_FALSE(funlib::IsFirstInstance("a\\b\\c"));
}

}  // namespace

namespace {

TEST_F(ProgramStart, AnyCommandLineSelectsAModeByTheRulesAndRuns) {
  enum Mode { Configuration, FullScreen, Preview };
  const std::string longArgument = "/s" + std::string(100000, 'x');
  const struct {
    std::vector<std::string> args;
    Mode mode;
  } cases[] = {
      {{}, Configuration},
      {{longArgument}, FullScreen},
      {{"/p", std::string(5000, '9')}, Preview},
      {{"\xff\xfe", "\x80"}, Configuration},
      {{"/\xc3\xa9"}, Configuration},
      {{"\"/s\""}, Configuration},  // a quote is an ordinary character here: mode letter "/"
      {{"/s", "\"", "'", "\\"}, FullScreen},
      {std::vector<std::string>(500, "/p"), Preview},
      {{std::string(1, '\0') + "s"}, FullScreen},
  };
  for (const auto& c : cases) {
    forms::TApplication application;
    os.calls.clear();
    os.arguments = c.args;
    os.loopDeadlineMs = os.nowMs + 5000;  // a couple of ticks where the slideshow runs
    EXPECT_EQ(host::RunProgram(application), 0);
    auto& main = *static_cast<slideshow::Tfmmain*>(application.Forms().at(0).get());
    const std::string label = c.args.empty() ? "(none)" : c.args[0].substr(0, 10);
    EXPECT_EQ(main.panSetup->Visible(), c.mode == Configuration) << label;
    EXPECT_EQ(os.screenSaverRunning, c.mode == FullScreen) << label;
    EXPECT_EQ(main.tmSpeed->Enabled(), c.mode != Configuration) << label;
    application.DestroyForms();
    headless::HeadlessPlatform::HeldGuards().clear();
  }
}

}  // namespace
