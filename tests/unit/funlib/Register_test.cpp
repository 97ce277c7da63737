// The software register "Orvane.ini", byte for byte, and what a start does when it or the
// status file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "funlib/Acl.h"
#include "funlib/Paths.h"
#include "funlib/Register.h"
#include "funlib/UnitsTest.h"
#include "host/Program.h"
#include "slideshow/MainForm.h"

namespace {

// A bare name: the profile functions place it in the Windows directory, which is why the access
// step below names C:\WINDOWS\Orvane.ini.
constexpr const char* kRegister = "Orvane.ini";
constexpr const char* kStatusFile = "C:\\Program Files\\Tobble\\TobbleScreenSaver.ov";
// The program's own section is "Software." followed by its registered name.
constexpr const char* kSection = "Software.Tobble screen saver";

// Profile-file lines with their line ends.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The register after starts of this program, the last one from `filePath` at `lastRun`, with
// `extra` lines at the end of its section.
std::string RegisterText(const std::string& filePath, const std::string& lastRun,
                         std::initializer_list<std::string> extra = {}) {
  // The sections stand in the order in which a first start creates them: the list the program
  // belongs to, its own section, then the list of all programs. ListApplication=0 goes with
  // [HiddenSoftware].
  std::string text = Lines({"[HiddenSoftware]", "Tobble screen saver=", "", "[" + std::string(kSection) + "]",
                            "Version=1.2.1", "Hint=Screen saver", "AcceptUsername=0",
                            "AcceptPassword=0", "AcceptFilename=0", "ListApplication=0",
                            "FilePath=" + filePath, "LastRun=" + lastRun});
  // New keys are appended to the end of their section, so the extra lines come before the blank
  // line that closes it.
  text += Lines(extra);
  return text + Lines({"", "[AllSoftware]", "Tobble screen saver="});
}

// The file after a failure reported without administrator rights: Flag and AccessLevel are both 0.
std::string StatusText(const std::string& description) {
  return Lines({"[Orvane.Data]", "Flag=0", "Path=C:\\Program Files\\Tobble\\", "",
                "[Orvane.LastError]", "Description=" + description, "AccessLevel=0"});
}

class SoftwareRegister : public testing_support::UnitsTest {
 protected:
  static constexpr const char* kExe = "C:\\Program Files\\Tobble\\TobbleScreenSaver.scr";
  // The headless clock's starting time as LastRun shows it, with the day before the month.
  static constexpr const char* kNowText = "14/12/2026 05:50:07";

  // A start's registration, as the saver form's creation makes it.
  static void Register() {
    // The first three flags are username, password and filename; the last one decides whether the
    // program is listed.
    funlib::RegisterSoftware("Tobble screen saver", "1.2.1", "Screen saver", false, false, false,
                             false);
  }
  std::string LastRun() {
    // The default tells a missing key from one that is present but empty.
    return os.GetString(kRegister, kSection, "LastRun", "(missing)");
  }
};

TEST_F(SoftwareRegister, FirstStartOfTheProgramCreatesTheThreeSectionsInOrder) {
  StartUnits();
  forms::TApplication app;
  // With no time allowed, the message loop gives up at once and RunProgram returns.
  os.loopDeadlineMs = 0;
  os.arguments = {"/s"};
  host::RunProgram(app);
  EXPECT_EQ(FileText(kRegister), RegisterText(kExe, kNowText));
  // The status file appears only when a write fails, so a clean start leaves none behind.
  EXPECT_FALSE(FileExists(kStatusFile));
  EXPECT_TRUE(os.exceptions.empty());
  EXPECT_EQ(os.CallsStartingWith("ResetFileAccess("),
            (std::vector<std::string>{"ResetFileAccess(C:\\WINDOWS\\Orvane.ini)"}));
}

TEST_F(SoftwareRegister, SecondStartFromTheSamePathChangesOnlyLastRun) {
  StartUnits();
  Register();
  // Only the clock moves between the two registrations. The result has no OldPath because the
  // recorded path equals the current one.
  os.now = {2027, 1, 2, 3, 4, 5, 0};
  Register();
  EXPECT_EQ(FileText(kRegister), RegisterText(kExe, "02/01/2027 03:04:05"));
}

TEST_F(SoftwareRegister, PathDifferingOnlyInCaseCountsAsTheSame) {
  StartUnits();
  // The stored path differs from the current one in case alone. It is rewritten in the current
  // spelling, but neither it nor its "old" LastRun is kept as a previous path.
  WriteFile(kRegister, RegisterText("c:\\PROGRAM FILES\\tobble\\tobblescreensaver.SCR", "old"));
  Register();
  EXPECT_EQ(FileText(kRegister), RegisterText(kExe, kNowText));
}

TEST_F(SoftwareRegister, StartFromAnotherPathKeepsThePreviousPathAndItsLastRun) {
  StartUnits();
  WriteFile(kRegister, RegisterText("D:\\Old\\Tobble.scr", "01/02/2025 10:00:00"));
  Register();
  // The previous path and its LastRun have to be read before FilePath and LastRun are overwritten,
  // or the new values would be recorded as the old ones. LastRun stays above OldPath because an
  // existing key is rewritten where it stands.
  EXPECT_EQ(FileText(kRegister),
            RegisterText(kExe, kNowText,
                         {"OldPath=D:\\Old\\Tobble.scr", "OldPathDate=01/02/2025 10:00:00"}));
}

TEST_F(SoftwareRegister, PreviousStartThatFailedBeforeLastRunLeavesOldPathDateEmpty) {
  StartUnits();
  // What a start leaves behind when it stops after FilePath: no LastRun and no [AllSoftware].
  WriteFile(kRegister, Lines({"[HiddenSoftware]", "Tobble screen saver=", "", "[" + std::string(kSection) + "]",
                              "Version=1.2.1", "Hint=Screen saver", "AcceptUsername=0",
                              "AcceptPassword=0", "AcceptFilename=0", "ListApplication=0",
                              "FilePath=D:\\Old\\Tobble.scr"}));
  Register();
  // LastRun did not exist, so its place shows the order of the writes: OldPath and OldPathDate
  // come first, then LastRun. The missing previous LastRun is recorded as an empty date.
  EXPECT_EQ(FileText(kRegister),
            Lines({"[HiddenSoftware]", "Tobble screen saver=", "", "[" + std::string(kSection) + "]",
                   "Version=1.2.1", "Hint=Screen saver", "AcceptUsername=0", "AcceptPassword=0",
                   "AcceptFilename=0", "ListApplication=0", "FilePath=" + std::string(kExe),
                   "OldPath=D:\\Old\\Tobble.scr", "OldPathDate=", "LastRun=" + std::string(kNowText),
                   "", "[AllSoftware]", "Tobble screen saver="}));
}

TEST_F(SoftwareRegister, EmptyExePathIsWrittenEmptyAndMovesARecordedPathToOldPath) {
  // The expansion cannot resolve a share, so the executable path is empty for the whole test.
  os.moduleFileName = "\\\\server\\share\\TobbleScreenSaver.scr";
  StartUnits();
  ASSERT_EQ(funlib::ExePath, "");
  Register();
  EXPECT_EQ(FileText(kRegister), RegisterText("", kNowText));  // nothing to keep: no OldPath

  // Now a path is on record. The empty current path differs from it, so it moves to OldPath like
  // any other previous path.
  WriteFile(kRegister, RegisterText(kExe, "01/02/2025 10:00:00"));
  Register();
  EXPECT_EQ(FileText(kRegister),
            RegisterText("", kNowText, {"OldPath=" + std::string(kExe), "OldPathDate=01/02/2025 10:00:00"}));
}

// Midnight is judged to the second: 999 milliseconds after it still count as midnight and show the
// date alone, while one second after it gives "00:00:01".
TEST_F(SoftwareRegister, LastRunLeavesTheTimeOutOnlyAtExactMidnight) {
  StartUnits();
  const struct {
    platform::LocalTime now;
    const char* lastRun;
  } cases[] = {
      {{2026, 12, 14, 0, 0, 0, 0}, "14/12/2026"},
      {{2026, 12, 14, 0, 0, 0, 999}, "14/12/2026"},
      {{2026, 12, 14, 0, 0, 1, 0}, "14/12/2026 00:00:01"},
      {{2026, 12, 14, 0, 1, 0, 0}, "14/12/2026 00:01:00"},
      {{2026, 12, 14, 12, 0, 0, 0}, "14/12/2026 12:00:00"},
  };
  // The same register is rewritten in each round. The path does not change, so LastRun is the one
  // value that differs.
  for (const auto& c : cases) {
    os.now = c.now;
    Register();
    EXPECT_EQ(LastRun(), c.lastRun);
  }
}

TEST_F(SoftwareRegister, ListedProgramGoesToSoftwareWithItsFlagsInOrder) {
  StartUnits();
  funlib::RegisterSoftware("Other", "2.0", "Tool", true, false, true, true);
  // ListApplication=1 puts the name under [Software] instead of [HiddenSoftware]; [AllSoftware]
  // gets it in both cases. The mixed flags 1, 0, 1 would show two neighbouring ones being swapped.
  EXPECT_EQ(FileText(kRegister),
            Lines({"[Software]", "Other=", "", "[Software.Other]", "Version=2.0", "Hint=Tool",
                   "AcceptUsername=1", "AcceptPassword=0", "AcceptFilename=1", "ListApplication=1",
                   "FilePath=" + std::string(kExe), "LastRun=" + std::string(kNowText), "",
                   "[AllSoftware]", "Other="}));
}

TEST_F(SoftwareRegister, UnwritableRegisterIsRecordedInTheStatusFileAndTheStartGoesOn) {
  StartUnits();
  MakeUnwritable(kRegister);
  os.calls.clear();
  EXPECT_NO_THROW(Register());
  EXPECT_EQ(FileText(kStatusFile), StatusText("Unable to write to Orvane.ini"));
  // The failure is reported first, which opens the status file. The register's own access step
  // still follows, although nothing could be written to it.
  EXPECT_EQ(os.CallsStartingWith("ResetFileAccess("),
            (std::vector<std::string>{"ResetFileAccess(" + std::string(kStatusFile) + ")",
                                      "ResetFileAccess(C:\\WINDOWS\\Orvane.ini)"}));
}

TEST_F(SoftwareRegister, WriteFailingHalfwayKeepsTheEarlierKeysAndMakesNoLaterOne) {
  StartUnits();
  // The line break makes the Hint write fail, after the list entry and Version have already been
  // stored.
  funlib::RegisterSoftware("Tobble screen saver", "1.2.1", "two\nlines", false, false, false, false);
  // Keys are stored one by one, so a failure undoes nothing. The writes after Hint are skipped,
  // and with them [AllSoftware].
  EXPECT_EQ(FileText(kRegister), Lines({"[HiddenSoftware]", "Tobble screen saver=", "",
                                        "[" + std::string(kSection) + "]", "Version=1.2.1"}));
  EXPECT_EQ(FileText(kStatusFile), StatusText("Unable to write to Orvane.ini"));
}

TEST_F(SoftwareRegister, SecondFailureReplacesTheDescription) {
  StartUnits();
  // An earlier report with other values, so that each of Flag, Description and AccessLevel must be
  // seen to change.
  WriteFile(kStatusFile, Lines({"[Orvane.Data]", "Flag=1", "Path=C:\\Program Files\\Tobble\\", "",
                                "[Orvane.LastError]", "Description=Old trouble", "AccessLevel=1"}));
  MakeUnwritable(kRegister);
  Register();
  EXPECT_EQ(FileText(kStatusFile), StatusText("Unable to write to Orvane.ini"));
}

TEST_F(SoftwareRegister, StatusFileAlsoUnwritableReachesTheErrorReportAndTheStartGoesOn) {
  StartUnits();
  MakeUnwritable(kRegister);
  // With this file blocked too, the report of the register's failure raises an error of its own.
  MakeUnwritable(kStatusFile);
  forms::TApplication app;
  os.loopDeadlineMs = 0;
  os.arguments = {"/c"};
  host::RunProgram(app);
  // The error that gets out names the status file, not the register: the second failure replaces
  // the first.
  EXPECT_EQ(os.exceptions,
            (std::vector<std::string>{"Unable to write to " + std::string(kStatusFile)}));
  // Neither access step runs, as the exception leaves both the report and the registration before
  // they get there.
  EXPECT_TRUE(os.CallsStartingWith("ResetFileAccess(").empty());
  // The form was shown and loaded the speed before, the About box is created, the loop goes on.
  ASSERT_NE(slideshow::fmmain, nullptr);
  EXPECT_TRUE(slideshow::fmmain->Visible());
  EXPECT_LT(IndexOf("CreateKey(*"), IndexOf("ShowException(*"));
  EXPECT_EQ(app.Forms().size(), 2u);
  EXPECT_TRUE(Called("LoopGaveUp"));
}

// The register file is shared by every user of the machine, and one of them can hold it: a start
// that shows the form records itself from the message loop once the form is on screen, before any
// input; one that ends before its loop records itself at once.
TEST_F(SoftwareRegister, StartIsRecordedAfterTheFormIsShownAndBeforeAnyInput) {
  const struct {
    std::vector<std::string> args;
    // For "/a" this is the password dialog, since that start shows no form.
    const char* before;  // the call the recording follows
    bool loopRuns;
  } cases[] = {
      {{"/s"}, "ShowForm(fmmain)", true},
      {{"/p", "1234"}, "ShowForm(fmmain)", true},
      {{"/c"}, "ShowForm(fmmain)", true},
      {{"/a"}, "ChangePassword(0)", false},
  };
  StartUnits();
  // The parent window that "/p 1234" refers to.
  os.AddWindow("preview host", 1234);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Each case must create the register itself; one left by the previous case would satisfy the
    // check at first input.
    std::filesystem::remove(os.ProfilePath(kRegister));
    os.calls.clear();
    os.arguments = c.args;
    std::string atFirstInput = "(no input)";
    // Runs inside the message loop, as the first input, and keeps what the register holds at that
    // moment. "/a" ends before its loop, so the text is not checked for it.
    os.At(0, [&] { atFirstInput = FileText(kRegister); });
    {
      forms::TApplication app;
      host::RunProgram(app);
    }
    const auto recorded = IndexOf("ResetFileAccess(C:\\WINDOWS\\Orvane.ini)");
    // A call that is not found has a negative index, which would pass the comparison below. With
    // this check in place, a missing recording fails there as well.
    ASSERT_GE(IndexOf(c.before), 0);
    EXPECT_LT(IndexOf(c.before), recorded);
    EXPECT_EQ(FileText(kRegister), RegisterText(kExe, kNowText));
    if (c.loopRuns) {
      EXPECT_EQ(atFirstInput, RegisterText(kExe, kNowText));
    }
    // The guards are reached through the class and not through os, so they outlive the application
    // and are emptied by hand for the next case.
    headless::HeadlessPlatform::HeldGuards().clear();
  }
}

TEST_F(SoftwareRegister, AccessStepFailureIsIgnoredAndNeedsAWindowsDirectory) {
  StartUnits();
  os.resetFileAccessResult = false;
  EXPECT_NO_THROW(Register());
  EXPECT_TRUE(Called("ResetFileAccess(C:\\WINDOWS\\Orvane.ini)"));
  EXPECT_FALSE(FileExists(kStatusFile));

  // The access step needs a full path built from WindowsDir and is skipped without one. The
  // profile writes go by the bare name, so the register is still updated.
  funlib::WindowsDir.clear();
  os.calls.clear();
  Register();
  EXPECT_TRUE(os.CallsStartingWith("ResetFileAccess(").empty());
  EXPECT_EQ(FileText(kRegister), RegisterText(kExe, kNowText));
}

TEST_F(SoftwareRegister, PosixFormRecordsPosixPaths) {
  // These settings must come before StartUnits, which works out the paths from them once.
  os.pathSeparator = '/';
  os.moduleFileName = "/opt/tobble/tobble-screensaver";
  os.windowsDirectory = "/var/lib/orvane";
  os.directory = {
      {"/opt", {"opt", true}},
      {"/opt/tobble", {"tobble", true}},
      {"/opt/tobble/tobble-screensaver", {"tobble-screensaver", false}},
      {"/var", {"var", true}},
      {"/var/lib", {"lib", true}},
      {"/var/lib/orvane", {"orvane", true}},
  };
  StartUnits();
  Register();
  EXPECT_EQ(os.GetString(kRegister, kSection, "FilePath", "(missing)"),
            "/opt/tobble/tobble-screensaver");
  EXPECT_EQ(os.CallsStartingWith("ResetFileAccess("),
            (std::vector<std::string>{"ResetFileAccess(/var/lib/orvane/Orvane.ini)"}));

  // The register exists as a file from the first half, and a directory cannot be created in its
  // place until it is gone.
  std::filesystem::remove(os.ProfilePath(kRegister));
  MakeUnwritable(kRegister);
  Register();
  // The executable has no extension, so ".ov" is appended to its full name, and Path ends in "/".
  EXPECT_EQ(FileText("/opt/tobble/tobble-screensaver.ov"),
            Lines({"[Orvane.Data]", "Flag=0", "Path=/opt/tobble/", "", "[Orvane.LastError]",
                   "Description=Unable to write to Orvane.ini", "AccessLevel=0"}));
  // The status file stays inside the test's own directory.
  EXPECT_TRUE(std::filesystem::exists(os.profileRoot / "drives/opt/tobble/tobble-screensaver.ov"));
}

}  // namespace
