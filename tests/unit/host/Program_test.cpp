// The whole program on the headless platform: the guard, the start order, the modes' effects.
#include <gtest/gtest.h>

#include "about/AboutBox.h"
#include "funlib/Instance.h"
#include "host/Program.h"
#include "slideshow/MainForm.h"
#include "support/HeadlessTest.h"

namespace {

// Runs host::RunProgram against the headless platform with a chosen command line. Start has to put
// the arguments on the platform first, because RunProgram is handed only the application. The
// tests then read the recorded platform calls and the forms the application holds.
class ProgramStart : public testing_support::HeadlessTest {
 protected:
  // With the deadline at 0 RunProgram comes back from its message loop, so the checks after Start
  // can run. A test that wants the loop to be able to wait raises the deadline itself.
  ProgramStart() { os.loopDeadlineMs = 0; }
  int Start(std::vector<std::string> arguments) {
    os.arguments = std::move(arguments);
    return host::RunProgram(app);
  }
  // A member of the derived fixture, so it is destroyed before the base part of the fixture.
  forms::TApplication app;
};

// The order is read from positions in the list of recorded calls. Only the first position needs a
// check against 0: the other two must each be greater than the one before, so a missing call fails
// there.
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
  // Input is queued and the deadline lifted to 60000 ms so that a loop that really waited would be
  // noticed: either the input would run or the platform would record that it gave up.
  os.At(0, [&] { inputRan = true; });
  os.loopDeadlineMs = 60000;
  Start({"/a", "4321"});
  const auto dialog = IndexOf("ChangePassword(4321)");
  ASSERT_GE(dialog, 0);
  EXPECT_LT(dialog, IndexOf("Now"));
  EXPECT_LT(IndexOf("Now"), IndexOf("CreateKey(*"));
  ASSERT_EQ(app.Forms().size(), 2u);
  // The creation order is fixed: the main form is at index 0 and the about box at index 1.
  EXPECT_NE(dynamic_cast<about::TAboutBox*>(app.Forms()[1].get()), nullptr);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(inputRan);
  EXPECT_FALSE(Called("LoopGaveUp"));
}

// One copy of the program in a headless "process" of its own, run to its message loop. Its
// guards stay held until it is destroyed, as a process's guards stay until it ends.
class Copy {
 public:
  // Install makes this copy's platform the current one, so it must come before RunProgram. The
  // window numbered 1234 is the one the preview and password command lines below refer to.
  explicit Copy(std::vector<std::string> arguments) : os_(std::move(arguments)) {
    os_.loopDeadlineMs = 0;
    os_.AddWindow("host", 1234);
    platform::Install(&os_);
    host::RunProgram(app_);
  }
  // Another copy may have installed its own platform since this one started, so this one is
  // installed again first. Otherwise the calls made while the forms are destroyed would land on
  // the wrong platform.
  ~Copy() {
    platform::Install(&os_);
    app_.DestroyForms();
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  bool Ran() const { return !app_.Forms().empty(); }
  // Ended at once: no form, and the guard it found held is closed again.
  bool EndedAtOnce() const {
    // Stricter than the opposite of Ran: the last recorded call must also begin with CloseGuard.
    // The list is tested for being empty first, because back() on an empty vector is undefined.
    return app_.Forms().empty() && !os_.calls.empty() && os_.calls.back().rfind("CloseGuard(", 0) == 0;
  }

 private:
  // Declared before the application, so it is destroyed after it.
  headless::HeadlessPlatform os_;
  forms::TApplication app_;
};

const std::vector<std::string> kFull{"/s"}, kPreview{"/p", "1234"}, kSettings{"/c"},
    kPassword{"/a", "1234"}, kNone{};

// The table holds the 25 ordered pairs of five kinds of start. A second copy runs only when it is
// full screen and the first is not.
TEST_F(ProgramStart, ASecondCopyEndsAtOnceUnlessItIsTheOnlyFullScreenOne) {
  const struct {
    const char* name;
    std::vector<std::string> first, second;
    bool secondRuns;
  } cases[] = {
      {"full screen, full screen", kFull, kFull, false},
      {"full screen, preview", kFull, kPreview, false},
      {"full screen, settings", kFull, kSettings, false},
      {"full screen, password", kFull, kPassword, false},
      {"full screen, no argument", kFull, kNone, false},
      {"preview, full screen", kPreview, kFull, true},
      {"preview, preview", kPreview, kPreview, false},
      {"preview, settings", kPreview, kSettings, false},
      {"preview, password", kPreview, kPassword, false},
      {"preview, no argument", kPreview, kNone, false},
      {"settings, full screen", kSettings, kFull, true},
      {"settings, preview", kSettings, kPreview, false},
      {"settings, settings", kSettings, kSettings, false},
      {"settings, password", kSettings, kPassword, false},
      {"settings, no argument", kSettings, kNone, false},
      {"password, full screen", kPassword, kFull, true},
      {"password, preview", kPassword, kPreview, false},
      {"password, settings", kPassword, kSettings, false},
      {"password, password", kPassword, kPassword, false},
      {"password, no argument", kPassword, kNone, false},
      {"no argument, full screen", kNone, kFull, true},
      {"no argument, preview", kNone, kPreview, false},
      {"no argument, settings", kNone, kSettings, false},
      {"no argument, password", kNone, kPassword, false},
      {"no argument, no argument", kNone, kNone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both copies live until the end of the pass and go in reverse order, so the next pair starts
    // with their guards released.
    const Copy first(c.first);
    ASSERT_TRUE(first.Ran());
    const Copy second(c.second);
    EXPECT_EQ(second.Ran(), c.secondRuns);
    EXPECT_EQ(second.EndedAtOnce(), !c.secondRuns);
  }
  // Every copy has ended: nothing holds a guard any more.
  EXPECT_TRUE(headless::HeadlessPlatform::HeldGuards().empty());
}

TEST_F(ProgramStart, WhileTheFullScreenCopyRunsOtherModesEndEvenAfterTheCopyItStartedOverEnds) {
  // On the heap, so that it can end while the full-screen copy, created later, is still running.
  auto settings = std::make_unique<Copy>(kSettings);
  const Copy fullScreen(kFull);
  ASSERT_TRUE(fullScreen.Ran());
  settings.reset();
  // Each temporary copy ends with its statement. The settings copy's guard is gone by now, so the
  // full-screen copy alone has to keep the others out.
  for (const auto& arguments : {kSettings, kPreview, kPassword, kNone, kFull})
    EXPECT_TRUE(Copy(arguments).EndedAtOnce()) << (arguments.empty() ? "" : arguments[0]);
}

TEST_F(ProgramStart, ANewStartAfterTheFirstCopyEndedRuns) {
  for (const auto& arguments : {kFull, kSettings}) {
    ASSERT_TRUE(Copy(arguments).Ran());  // starts and ends
    EXPECT_TRUE(Copy(arguments).Ran()) << arguments[0];
  }
}

TEST_F(ProgramStart, GuardNameBackslashesBecomeExclamationMarks) {
  // In the source each doubled backslash is one character, so the name is a\b\c. The second call
  // with the same name returns false because the first call's guard is still held.
  EXPECT_TRUE(funlib::IsFirstInstance("a\\b\\c"));
  EXPECT_TRUE(Called("CreateGuard(a!b!c)"));
  EXPECT_FALSE(funlib::IsFirstInstance("a\\b\\c"));
}

}  // namespace

namespace {

TEST_F(ProgramStart, AnyCommandLineSelectsAModeByTheRulesAndRuns) {
  enum Mode { Configuration, FullScreen, Preview };
  const std::string longArgument = "/s" + std::string(100000, 'x');
  // The second character of the first argument picks the mode. Whatever follows it is ignored, and
  // the character before it may even be a zero byte.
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
    // Counted from the present time because the platform and its clock carry over from one case to
    // the next.
    os.loopDeadlineMs = os.nowMs + 5000;  // a couple of ticks where the slideshow runs
    EXPECT_EQ(host::RunProgram(application), 0);
    auto& main = *static_cast<slideshow::Tfmmain*>(application.Forms().at(0).get());
    const std::string label = c.args.empty() ? "(none)" : c.args[0].substr(0, 10);
    // Three flags tell the modes apart: the setup panel shows only in configuration, the
    // screen-saver flag is set only in full screen, and the timer is off only in configuration.
    // Preview is the case with neither panel nor flag but a running timer.
    EXPECT_EQ(main.panSetup->Visible(), c.mode == Configuration) << label;
    EXPECT_EQ(os.screenSaverRunning, c.mode == FullScreen) << label;
    EXPECT_EQ(main.tmSpeed->Enabled(), c.mode != Configuration) << label;
    application.DestroyForms();
    // The held guards are shared by the whole test process. One left over could make the next
    // start end without a form, and at(0) would then throw.
    headless::HeadlessPlatform::HeldGuards().clear();
  }
}

}  // namespace
