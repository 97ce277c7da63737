// The path utilities in both path forms, the shell request, and the utility units' start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "forms/Application.h"
#include "funlib/Acl.h"
#include "funlib/Paths.h"
#include "funlib/Shell.h"
#include "funlib/UnitsTest.h"

namespace {

// One lookup: a path and its long form. An empty expanded text means that the path could not be
// resolved.
struct PathCase {
  const char* input;
  const char* expanded;
};

class LongPath : public testing_support::HeadlessTest {
 protected:
  void ExpectAll(std::initializer_list<PathCase> cases) {
    for (const PathCase& c : cases) EXPECT_EQ(funlib::ExpandLongPath(c.input), c.expanded) << c.input;
  }
};

TEST_F(LongPath, WindowsFormRebuildsTheStoredNamesBelowTheDrive) {
  os.pathSeparator = '\\';
  // Maps a looked-up path to the stored name and whether it is a directory. The keys hold the
  // already expanded parent plus the raw component, so the second one starts with "C:\Program
  // Files" and not with "C:\PROGRA~1".
  os.directory = {
      {"C:\\PROGRA~1", {"Program Files", true}},
      {"C:\\Program Files\\TOBBLE~1", {"Tobble Saver", true}},
      {"C:\\Program Files\\Tobble Saver\\TOBBLE~1.SCR", {"TobbleScreenSaver.scr", false}},
      {"C:\\windows", {"WINDOWS", true}},
      {"C:\\WINDOWS", {"WINDOWS", true}},
      {"C:\\WINDOWS\\win.ini", {"win.ini", false}},
      {"C:\\WINDOWS\\*.ini", {"system.ini", false}},
      {"C:\\WINDOWS\\SYS*", {"System32", true}},
      {"C:\\WINDOWS\\a/b", {"a/b", false}},
  };
  // Directories come back with a trailing separator and files without one. "C:\WINDOWS\win.ini\"
  // is empty because a file cannot have anything below it, not even a separator. A doubled
  // separator makes an empty component, which also fails. The drive letter is upper-cased and must
  // be followed by ":\", so shares and "C:/WINDOWS" are rejected.
  ExpectAll({
      {"", ""},
      {"C", ""},
      {"C:", ""},
      {"c:\\", "C:\\"},
      {"q:\\", "Q:\\"},  // no such drive: the root is not looked up
      {"1:\\", "1:\\"},
      {"\\\\server\\share\\saver.scr", ""},
      {"C:/WINDOWS", ""},
      {"CC:\\WINDOWS", ""},
      {"c:\\windows", "C:\\WINDOWS\\"},
      {"c:\\windows\\", "C:\\WINDOWS\\"},
      {"C:\\PROGRA~1\\TOBBLE~1\\TOBBLE~1.SCR",
       "C:\\Program Files\\Tobble Saver\\TobbleScreenSaver.scr"},
      {"C:\\WINDOWS\\win.ini", "C:\\WINDOWS\\win.ini"},
      {"C:\\WINDOWS\\win.ini\\", ""},
      {"C:\\WINDOWS\\win.ini\\more", ""},
      {"C:\\\\WINDOWS", ""},
      {"C:\\WINDOWS\\\\win.ini", ""},
      {"C:\\WINDOWS\\\\", ""},
      {"C:\\missing", ""},
      {"C:\\WINDOWS\\missing\\win.ini", ""},
      {"C:\\WINDOWS\\*.ini", "C:\\WINDOWS\\system.ini"},
      {"C:\\WINDOWS\\SYS*", "C:\\WINDOWS\\System32\\"},
      {"C:\\WINDOWS\\a/b", "C:\\WINDOWS\\a/b"},  // "/" is an ordinary character here
  });
}

TEST_F(LongPath, PosixFormRebuildsTheStoredNamesBelowTheRoot) {
  // The platform's separator selects the path form; ExpandLongPath takes no argument for it.
  os.pathSeparator = '/';
  os.directory = {
      {"/usr", {"usr", true}},
      {"/usr/bin", {"bin", true}},
      {"/usr/bin/tobble", {"tobble", false}},
      {"/usr/lib*", {"lib32", true}},
      {"/usr/lib32/a\\b", {"a\\b", false}},
      {"/OPT", {"opt", true}},
  };
  ExpectAll({
      {"", ""},
      {"/", "/"},
      {"usr/bin", ""},
      {"\\usr", ""},
      {"C:\\WINDOWS", ""},
      {"/usr", "/usr/"},
      {"/usr/", "/usr/"},
      {"/usr/bin/tobble", "/usr/bin/tobble"},
      {"/usr/bin/tobble/", ""},
      {"/usr/bin/tobble/more", ""},
      {"//usr", ""},
      {"/usr//bin", ""},
      {"/missing", ""},
      {"/usr/missing/tobble", ""},
      {"/usr/lib*", "/usr/lib32/"},
      {"/usr/lib*/a\\b", "/usr/lib32/a\\b"},
      {"/OPT", "/opt/"},
  });
}

TEST_F(LongPath, LooksUpEachComponentBelowWhatIsBuiltAndStopsAtTheFirstMiss) {
  os.directory = {{"C:\\windows", {"WINDOWS", true}}};
  EXPECT_EQ(funlib::ExpandLongPath("c:\\"), "C:\\");
  // A root alone is answered without asking the platform.
  EXPECT_TRUE(os.CallsStartingWith("FindFirst(").empty());
  EXPECT_EQ(funlib::ExpandLongPath("c:\\windows\\missing\\more\\file"), "");
  // The second lookup uses the stored "WINDOWS", not the typed "windows". After "missing" fails,
  // "more" and "file" are not looked up.
  EXPECT_EQ(os.CallsStartingWith("FindFirst("),
            (std::vector<std::string>{"FindFirst(C:\\windows)", "FindFirst(C:\\WINDOWS\\missing)"}));
}

// Only the separator passed in counts: "a/" with '\' becomes "a/\". An empty path stays empty,
// since a lone separator would turn "no path" into the root.
TEST(TrailingBackslash, AddsOneSeparatorToWhatDoesNotEndInOne) {
  const struct {
    const char* path;
    char separator;
    const char* result;
  } cases[] = {
      {"", '\\', ""},         {"C:", '\\', "C:\\"},   {"C:\\", '\\', "C:\\"},
      {"a\\\\", '\\', "a\\\\"}, {"a/", '\\', "a/\\"},   {"dir", '\\', "dir\\"},
      {"", '/', ""},          {"/", '/', "/"},        {"/var", '/', "/var/"},
      {"a\\", '/', "a\\/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(funlib::AddTrailingBackslash(c.path, c.separator), c.result) << c.path;
}

TEST_F(LongPath, WindowsDirectoryEndsInTheSeparatorOrIsEmpty) {
  const struct {
    // No value stands for a failed platform call, an empty string for a call that reports nothing;
    // both must give an empty result.
    std::optional<std::string> reported;
    char separator;
    std::string result;
  } cases[] = {
      {std::nullopt, '\\', ""},
      {"", '\\', ""},
      {"C:\\WINDOWS", '\\', "C:\\WINDOWS\\"},
      {"C:\\WINDOWS\\", '\\', "C:\\WINDOWS\\"},
      {std::string("C:\\WIN\0old", 10), '\\', "C:\\WIN\\"},
      {std::string(300, 'x'), '\\', std::string(261, 'x') + "\\"},  // what the buffer holds
      {"/var/lib/orvane", '/', "/var/lib/orvane/"},
  };
  // The report is cut as a C buffer would cut it. The ten characters with a zero in the middle end
  // at "C:\WIN", and 300 characters shrink to 261; the separator is added after that.
  for (const auto& c : cases) {
    os.windowsDirectory = c.reported;
    os.pathSeparator = c.separator;
    EXPECT_EQ(funlib::GetWindowsDir(), c.result) << c.reported.value_or("(failed)");
  }
}

TEST_F(LongPath, ShellOpenSucceedsOnlyAboveThirtyTwo) {
  forms::TApplication application;
  // The application's window must appear as the owner in the recorded request.
  const auto owner = application.Handle();
  // 32 and 33 sit on either side of the limit; ShellExecute reports success with a value above 32.
  // The request itself is the same whatever the answer.
  for (std::intptr_t answer : {33, 42, 32, 2, 0, -1}) {
    os.shellResult = answer;
    os.calls.clear();
    EXPECT_EQ(funlib::ShellOpen("http://www.example.invalid/", "", "C:\\"), answer > 32) << answer;
    EXPECT_EQ(os.calls, (std::vector<std::string>{"ShellExecute(" + std::to_string(owner) +
                                                  ",open,http://www.example.invalid/,,C:\\,1)"}));
  }
}

class UnitStart : public testing_support::UnitsTest {};

TEST_F(UnitStart, ProbesTheEnvironmentFirstThenSettlesThePathsAndWritesNothing) {
  os.isAdmin = true;
  StartUnits();
  // The exact order matters. The status file's name is settled first, with no lookup, so that a
  // later failure in the start has a file to be reported in. The executable path then needs one
  // lookup for each of its three components, and the Windows directory needs one.
  EXPECT_EQ(os.calls, (std::vector<std::string>{
                          "CheckIsAdmin",
                          "ModuleFileName",  // the status file's name, never expanded
                          "ModuleFileName",  // the long executable path
                          "FindFirst(C:\\Program Files)",
                          "FindFirst(C:\\Program Files\\Tobble)",
                          "FindFirst(C:\\Program Files\\Tobble\\TobbleScreenSaver.scr)",
                          "WindowsDirectory",
                          "FindFirst(C:\\WINDOWS)",
                      }));
  EXPECT_TRUE(acl::IsAdmin);
  EXPECT_EQ(acl::StatusFileName, "C:\\Program Files\\Tobble\\TobbleScreenSaver.ov");
  EXPECT_EQ(acl::StatusFileDir, "C:\\Program Files\\Tobble\\");
  EXPECT_EQ(funlib::ExePath, "C:\\Program Files\\Tobble\\TobbleScreenSaver.scr");
  EXPECT_EQ(funlib::WindowsDir, "C:\\WINDOWS\\");
  // Starting the units reads the environment but creates no profile file, neither by bare name nor
  // by full path.
  EXPECT_TRUE(std::filesystem::is_empty(os.profileRoot / "windows"));
  EXPECT_FALSE(std::filesystem::exists(os.profileRoot / "drives"));

  // The fixture's destructor calls this again, so finalising must work on units that are already
  // empty.
  funlib::FinalizeUnits();
  EXPECT_EQ(acl::StatusFileName, "");
  EXPECT_EQ(acl::StatusFileDir, "");
  EXPECT_EQ(funlib::ExePath, "");
  EXPECT_EQ(funlib::WindowsDir, "");
}

TEST_F(UnitStart, ShortNamesGiveALongExePathButAShortStatusFile) {
  os.moduleFileName = "C:\\PROGRA~1\\Tobble\\TOBBLE~1.SCR";
  // Only the two short names are added. The middle component is found through the fixture's own
  // entry for "C:\Program Files\Tobble", because the lookup continues below the expanded parent.
  os.directory["C:\\PROGRA~1"] = {"Program Files", true};
  os.directory["C:\\Program Files\\Tobble\\TOBBLE~1.SCR"] = {"TobbleScreenSaver.scr", false};
  StartUnits();
  EXPECT_EQ(funlib::ExePath, "C:\\Program Files\\Tobble\\TobbleScreenSaver.scr");
  // The status file's name is cut from the module name as reported, so the short names stay in it.
  EXPECT_EQ(acl::StatusFileName, "C:\\PROGRA~1\\Tobble\\TOBBLE~1.ov");
  EXPECT_EQ(acl::StatusFileDir, "C:\\PROGRA~1\\Tobble\\");
}

TEST_F(UnitStart, PathsThatCannotBeFoundAreEmpty) {
  // A share has no drive root, so the expansion gives up before its first lookup. The status
  // file's name is pure text work and still comes out.
  os.moduleFileName = "\\\\server\\share\\TobbleScreenSaver.scr";
  os.windowsDirectory = std::nullopt;
  StartUnits();
  EXPECT_EQ(funlib::ExePath, "");
  EXPECT_EQ(funlib::WindowsDir, "");
  EXPECT_EQ(acl::StatusFileName, "\\\\server\\share\\TobbleScreenSaver.ov");
  EXPECT_FALSE(Called("FindFirst(*"));
}

TEST_F(UnitStart, PosixFormOfTheLinuxLayer) {
  os.pathSeparator = '/';
  os.moduleFileName = "/usr/bin/tobble-screensaver";
  os.windowsDirectory = "/var/lib/orvane";
  // Replaces the whole map, so none of the fixture's Windows entries can answer a lookup here.
  os.directory = {
      {"/usr", {"usr", true}},
      {"/usr/bin", {"bin", true}},
      {"/usr/bin/tobble-screensaver", {"tobble-screensaver", false}},
      {"/var", {"var", true}},
      {"/var/lib", {"lib", true}},
      {"/var/lib/orvane", {"orvane", true}},
  };
  // The separator, module name and directories must be set by now, since the units read them once
  // and keep the results.
  StartUnits();
  EXPECT_EQ(funlib::ExePath, "/usr/bin/tobble-screensaver");
  EXPECT_EQ(funlib::WindowsDir, "/var/lib/orvane/");
  EXPECT_EQ(acl::StatusFileName, "/usr/bin/tobble-screensaver.ov");
  EXPECT_EQ(acl::StatusFileDir, "/usr/bin/");
}

}  // namespace
