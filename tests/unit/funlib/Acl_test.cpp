// The environment probe: the status file's name, the reports written to it, the access step.
#include <gtest/gtest.h>

#include "funlib/Acl.h"
#include "funlib/IniFile.h"
#include "funlib/UnitsTest.h"

namespace {

// The executable path set by the UnitsTest fixture with ".scr" replaced by ".ov".
constexpr const char* kStatusFile = "C:\\Program Files\\Tobble\\TobbleScreenSaver.ov";

// A dot in a directory name is no extension: "C:\My.Tools\saver" gets ".ov" appended, while
// "C:\a.b\c.d.scr" loses just ".scr". With '/' as separator a colon is an ordinary character, so
// the last component of "/opt/x/a.b:c" is "a.b:c" and everything from its dot on is replaced,
// which gives "a.ov". An empty path stays empty and does not become ".ov".
TEST(StatusFileNames, TakeTheExtensionOnlyFromTheLastComponent) {
  const struct {
    const char* exePath;
    char separator;
    const char* name;
    const char* dir;
  } cases[] = {
      {"C:\\Program Files\\Tobble\\TobbleScreenSaver.scr", '\\',
       "C:\\Program Files\\Tobble\\TobbleScreenSaver.ov", "C:\\Program Files\\Tobble\\"},
      {"C:\\Tools\\saver", '\\', "C:\\Tools\\saver.ov", "C:\\Tools\\"},
      {"C:\\My.Tools\\saver", '\\', "C:\\My.Tools\\saver.ov", "C:\\My.Tools\\"},
      {"C:\\a.b\\c.d.scr", '\\', "C:\\a.b\\c.d.ov", "C:\\a.b\\"},
      {"C:\\PROGRA~1\\TOBBLE~1\\TOBBLE~1.SCR", '\\', "C:\\PROGRA~1\\TOBBLE~1\\TOBBLE~1.ov",
       "C:\\PROGRA~1\\TOBBLE~1\\"},
      {"C:saver.scr", '\\', "C:saver.ov", "C:\\"},
      {"C:.d\\saver", '\\', "C:.d\\saver.ov", "C:.d\\"},
      {"saver.scr", '\\', "saver.ov", ""},
      {"", '\\', "", ""},
      {"/usr/bin/tobble-screensaver", '/', "/usr/bin/tobble-screensaver.ov", "/usr/bin/"},
      {"/opt/tobble.d/saver", '/', "/opt/tobble.d/saver.ov", "/opt/tobble.d/"},
      {"/opt/a:b/saver.bin", '/', "/opt/a:b/saver.ov", "/opt/a:b/"},
      {"/opt/x/a.b:c", '/', "/opt/x/a.ov", "/opt/x/"},
  };
  for (const auto& c : cases) {
    const std::string name = acl::StatusFileNameOf(c.exePath, c.separator);
    EXPECT_EQ(name, c.name) << c.exePath;
    // The directory is taken from the status file's name, not from the executable path. A bare
    // drive gains the separator: "C:saver.ov" gives "C:\".
    EXPECT_EQ(acl::StatusFileDirOf(name, c.separator), c.dir) << c.exePath;
  }
}

class StatusFile : public testing_support::UnitsTest {};

TEST_F(StatusFile, FailureReportCreatesBothSectionsDataFirstThenOpensTheFile) {
  StartUnits();
  os.calls.clear();
  acl::ReportFailure("Disk full");
  EXPECT_EQ(FileText(kStatusFile),
            "[Orvane.Data]\r\n"
            "Flag=0\r\n"
            "Path=C:\\Program Files\\Tobble\\\r\n"
            "\r\n"
            "[Orvane.LastError]\r\n"
            "Description=Disk full\r\n"
            "AccessLevel=0\r\n");
  // Profile writes leave no entry in os.calls, so the access step is the one call expected after
  // the clear.
  EXPECT_EQ(os.calls, (std::vector<std::string>{"ResetFileAccess(" + std::string(kStatusFile) + ")"}));
}

TEST_F(StatusFile, LaterReportsRewriteTheirKeysInPlaceAndLeaveTheRestAlone) {
  // Must precede StartUnits, which probes the administrator state once and keeps it in
  // acl::IsAdmin; the reports below read it back as AccessLevel=1.
  os.isAdmin = true;
  StartUnits();
  WriteFile(kStatusFile, "[Orvane.Data]\r\nFlag=1\r\nOther=kept\r\n\r\n[Mine]\r\nX=1\r\n");
  acl::ReportFailure("First");
  acl::ReportFailure("Second");
  // Flag keeps its place, the missing Path is appended after Other, and the new section goes to
  // the end of the file.
  EXPECT_EQ(FileText(kStatusFile),
            "[Orvane.Data]\r\n"
            "Flag=0\r\n"
            "Other=kept\r\n"
            "Path=C:\\Program Files\\Tobble\\\r\n"
            "\r\n"
            "[Mine]\r\n"
            "X=1\r\n"
            "\r\n"
            "[Orvane.LastError]\r\n"
            "Description=Second\r\n"
            "AccessLevel=1\r\n");

  // Success sets Flag to 1 and leaves the last error as it was.
  acl::WriteStatus(true, "ignored on success");
  EXPECT_EQ(FileText(kStatusFile),
            "[Orvane.Data]\r\n"
            "Flag=1\r\n"
            "Other=kept\r\n"
            "Path=C:\\Program Files\\Tobble\\\r\n"
            "\r\n"
            "[Mine]\r\n"
            "X=1\r\n"
            "\r\n"
            "[Orvane.LastError]\r\n"
            "Description=Second\r\n"
            "AccessLevel=1\r\n");
}

TEST_F(StatusFile, UnwritableFileRaisesItsPathAndSkipsTheAccessStep) {
  StartUnits();
  MakeUnwritable(kStatusFile);
  os.calls.clear();
  try {
    acl::ReportFailure("Disk full");
    FAIL() << "no error raised";
  } catch (const forms::Exception& e) {
    // The handler catches the base class, so the cast checks the concrete type.
    EXPECT_NE(dynamic_cast<const funlib::EIniFileError*>(&e), nullptr);
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + std::string(kStatusFile));
  }
  // The access step comes after the writes, so the exception passes it by.
  EXPECT_TRUE(os.calls.empty());
}

TEST_F(StatusFile, WithoutAStatusFileNameNothingHappens) {
  // An empty module name gives an empty status file name, and the report then neither writes nor
  // calls the platform.
  os.moduleFileName = "";
  StartUnits();
  os.calls.clear();
  acl::ReportFailure("Disk full");
  EXPECT_TRUE(os.calls.empty());
  EXPECT_TRUE(std::filesystem::is_empty(os.profileRoot / "windows"));
  EXPECT_FALSE(std::filesystem::exists(os.profileRoot / "drives"));
}

TEST_F(StatusFile, AccessStepSkipsAnEmptyPathAndIgnoresAFailure) {
  StartUnits();
  os.resetFileAccessResult = false;
  os.calls.clear();
  acl::ResetFileAccess("");
  EXPECT_TRUE(os.calls.empty());
  // The platform's answer is false here; the report still returns normally after trying the step.
  EXPECT_NO_THROW(acl::ReportFailure("Disk full"));
  EXPECT_TRUE(Called("ResetFileAccess(" + std::string(kStatusFile) + ")"));
}

}  // namespace
