#include "platform/posix/RegistryFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/SafeFile.h"
#include "tests/unit/posix/FileTestSupport.h"

namespace posixfs {

void PrintTo(const RegValue& value, std::ostream* out) {
  *out << "{type " << static_cast<int>(value.type) << ", \"" << value.text << "\", " << value.dword << "}";
}

namespace {

using namespace std::string_literals;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
namespace fs = std::filesystem;

constexpr std::string_view kSaverKey = "Software\\Orvane\\Tobble screen saver\\ScreenSaver";

// The lines of a file as written: each ends in CR LF.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

const std::string kFreshFile = Lines({
    "Windows Registry Editor Version 5.00",
    "",
    "[HKEY_CURRENT_USER\\Software]",
    "",
    "[HKEY_CURRENT_USER\\Software\\Orvane]",
    "",
    "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver]",
    "",
    "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
    "\"Speed\"=\"4\"",
    "",
});

RegValue Text(std::string text) { return {RegType::String, std::move(text), 0}; }
RegValue Dword(std::uint32_t value) { return {RegType::Dword, "", value}; }
RegValue Other(std::string raw) { return {RegType::Other, std::move(raw), 0}; }

class RegistryFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_ / "config/orvane/registry.reg"; }
  void Store(std::string_view bytes) const {
    fs::create_directories(DirectoryOf(Path()));
    WriteBytes(Path(), bytes);
  }
  mode_t ModeOf(const std::string& path) const {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  testsupport::TempDir dir_;
  RegistryFile registry_{Path()};
};

TEST_F(RegistryFileTest, FirstWriteMakesAPrivateRegeditFileWithEveryParentKey) {
  EXPECT_FALSE(registry_.KeyExists("Software"));
  EXPECT_EQ(registry_.Query(kSaverKey, "Speed"), std::nullopt);

  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4"));

  EXPECT_EQ(ReadBytes(Path()), kFreshFile);
  EXPECT_EQ(ModeOf(dir_ / "config"), 0700u);
  EXPECT_EQ(ModeOf(dir_ / "config/orvane"), 0700u);
  EXPECT_EQ(ModeOf(Path()), 0600u);
  EXPECT_EQ(registry_.Query(kSaverKey, "Speed"), Text("4"));
  for (const char* key : {"", "Software", "Software\\Orvane", "Software\\Orvane\\Tobble screen saver"}) {
    EXPECT_TRUE(registry_.KeyExists(key)) << key;
  }
}

TEST_F(RegistryFileTest, RoundTripsEachTypeWithItsRegeditLine) {
  struct Case {
    std::string name;
    std::function<bool(RegistryFile&, std::string_view)> set;
    RegValue expected;
    std::string line;
  };
  const auto text = [](std::string value) {
    return [value](RegistryFile& r, std::string_view name) { return r.SetString("K", name, value); };
  };
  const auto dword = [](std::uint32_t value) {
    return [value](RegistryFile& r, std::string_view name) { return r.SetDword("K", name, value); };
  };
  const Case cases[] = {
      {"Speed", text("4"), Text("4"), R"("Speed"="4")"},
      {"Empty", text(""), Text(""), R"("Empty"="")"},
      {"Path", text(R"(C:\dir\"x")"), Text(R"(C:\dir\"x")"), R"("Path"="C:\\dir\\\"x\"")"},
      {R"(Na"me\)", text("v"), Text("v"), R"("Na\"me\\"="v")"},
      {"", text("default"), Text("default"), R"(@="default")"},
      {"Ten", dword(10), Dword(10), R"("Ten"=dword:0000000a)"},
      {"Max", dword(0xFFFFFFFFu), Dword(0xFFFFFFFFu), R"("Max"=dword:ffffffff)"},
  };
  for (const Case& c : cases) {
    fs::remove(Path());
    ASSERT_TRUE(c.set(registry_, c.name)) << c.line;
    EXPECT_EQ(registry_.Query("K", c.name), c.expected) << c.line;
    EXPECT_EQ(ReadBytes(Path()), Lines({"Windows Registry Editor Version 5.00", "", "[HKEY_CURRENT_USER\\K]",
                                        c.line, ""}));
  }
}

TEST_F(RegistryFileTest, ReadsRegeditValueLines) {
  Store(Lines({
                 "Windows Registry Editor Version 5.00",
                 "",
                 "[HKEY_CURRENT_USER\\K]",
                 R"("A"="text")",
                 R"("Escaped"="a\\b\"c\d")",
                 R"("Lower"=dword:0000000a)",
                 R"("Upper"=DWORD:FFFFFFFF)",
                 R"("Short"=dword:1f)",
                 R"("Bin"=hex:01,02,ff)",
                 R"("Expand"=hex(2):41,00,\)",
                 R"(  42,00,\)",
                 R"(  00,00)",
                 R"(@="default")",
                 R"(  "Spaced"  =  "s"  )",
                 R"("First"="1")",
                 R"("first"="2")",
                 R"("TooLong"=dword:123456789)",
                 R"("NotHex"=dword:0000000g)",
                 R"("Open"="unterminated)",
                 R"("Trailing"="x" y)",
                 R"("Word"=word)",
                 R"(NoQuotes="x")",
             }));
  struct Case {
    const char* name;
    std::optional<RegValue> expected;
  };
  const Case cases[] = {
      {"A", Text("text")},
      {"a", Text("text")},
      {"Escaped", Text(R"(a\b"c\d)")},
      {"Lower", Dword(10)},
      {"Upper", Dword(0xFFFFFFFFu)},
      {"Short", Dword(0x1F)},
      {"Bin", Other("hex:01,02,ff")},
      {"Expand", Other("hex(2):41,00,42,00,00,00")},
      {"", Text("default")},
      {"Spaced", Text("s")},
      {"FIRST", Text("1")},
      {"TooLong", std::nullopt},
      {"NotHex", std::nullopt},
      {"Open", std::nullopt},
      {"Trailing", std::nullopt},
      {"Word", std::nullopt},
      {"NoQuotes", std::nullopt},
      {"Missing", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(registry_.Query("K", c.name), c.expected) << c.name;
}

TEST_F(RegistryFileTest, KeysCompareWithoutCaseAndSubkeysMakeTheirParentsExist) {
  Store(Lines({
                         "Windows Registry Editor Version 5.00",
                         "",
                         "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble]",
                         "",
                         "[hkey_current_user\\Control Panel\\Desktop]",
                         "\"ScreenSaveUsePassword\"=dword:00000001",
                         "",
                         "[HKEY_LOCAL_MACHINE\\Software\\Machine]",
                         "\"Speed\"=\"7\"",
                         "",
                     }));
  struct Case {
    const char* key;
    bool exists;
  };
  const Case cases[] = {
      {"Software\\Orvane\\Tobble", true}, {"SOFTWARE\\orvane\\tOBBLE", true}, {"software\\orvane", true},
      {"Software", true},                 {"Soft", false},                    {"Software\\Orv", false},
      {"Software\\Orvane\\Tobble\\Sub", false}, {"Control Panel\\Desktop", true},
      {"Software\\Machine", false},       {"Software\\\\Orvane", false},     {"\\Software", false},
  };
  for (const Case& c : cases) EXPECT_EQ(registry_.KeyExists(c.key), c.exists) << c.key;
  EXPECT_EQ(registry_.Query("CONTROL PANEL\\desktop", "screensaveusepassword"), Dword(1));
  EXPECT_EQ(registry_.Query("Software\\Machine", "Speed"), std::nullopt);
}

TEST_F(RegistryFileTest, ReplacesAValueOfAnyTypeInPlaceKeepingItsStoredName) {
  const auto file = [](std::string_view speedLines) {
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"Before\"=\"b\"\r\n" +
           std::string(speedLines) + "\"After\"=\"a\"\r\n\r\n";
  };
  struct Case {
    const char* label;
    std::string before;
    std::function<bool(RegistryFile&)> set;
    std::string after;
    RegValue expected;
  };
  const Case cases[] = {
      {"dword by string", file("\"speed\"=dword:00000005\r\n"),
       [](RegistryFile& r) { return r.SetString("K", "Speed", "4"); }, file("\"speed\"=\"4\"\r\n"), Text("4")},
      {"string by dword", file("\"SPEED\"=\"4\"\r\n"), [](RegistryFile& r) { return r.SetDword("k", "Speed", 5); },
       file("\"SPEED\"=dword:00000005\r\n"), Dword(5)},
      {"binary over several lines by string", file("\"Speed\"=hex:01,\\\r\n  02,\\\r\n  03\r\n"),
       [](RegistryFile& r) { return r.SetString("K", "Speed", "4"); }, file("\"Speed\"=\"4\"\r\n"), Text("4")},
      {"first of duplicates", file("\"Speed\"=\"1\"\r\n\"Speed\"=\"2\"\r\n"),
       [](RegistryFile& r) { return r.SetString("K", "Speed", "4"); },
       file("\"Speed\"=\"4\"\r\n\"Speed\"=\"2\"\r\n"), Text("4")},
  };
  for (const Case& c : cases) {
    Store(c.before);
    ASSERT_TRUE(c.set(registry_)) << c.label;
    EXPECT_EQ(ReadBytes(Path()), c.after) << c.label;
    EXPECT_EQ(registry_.Query("K", "Speed"), c.expected) << c.label;
  }
}

TEST_F(RegistryFileTest, KeepsEveryLineItDoesNotChange) {
  // LF line ends, a comment, another hive, a line that does not parse, binary data over
  // continuation lines, NUL and high bytes.
  Store("Windows Registry Editor Version 5.00\n"
             "; kept\n"
             "\n"
             "[HKEY_LOCAL_MACHINE\\Software\\X]\n"
             "\"Speed\"=\"9\"\n"
             "\n"
             "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]\n"
             "\"Blob\"=hex:00,01,\\\n"
             "  02,03\n"
             "this line is \xFF\x00 broken\n"
             "\n"
             "\n"
             "[HKEY_CURRENT_USER\\Other]\n"
             "\"O\"=\"o\"\n"s);
  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4"));
  ASSERT_TRUE(registry_.SetDword("Control Panel\\Desktop", "ScreenSaveUsePassword", 1));

  EXPECT_EQ(ReadBytes(Path()), Lines({
                                   "Windows Registry Editor Version 5.00",
                                   "; kept",
                                   "",
                                   "[HKEY_LOCAL_MACHINE\\Software\\X]",
                                   "\"Speed\"=\"9\"",
                                   "",
                                   "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                                   "\"Blob\"=hex:00,01,\\",
                                   "  02,03",
                                   "this line is \xFF\0 broken"s,
                                   "\"Speed\"=\"4\"",
                                   "",
                                   "",
                                   "[HKEY_CURRENT_USER\\Other]",
                                   "\"O\"=\"o\"",
                                   "",
                                   "[HKEY_CURRENT_USER\\Control Panel]",
                                   "",
                                   "[HKEY_CURRENT_USER\\Control Panel\\Desktop]",
                                   "\"ScreenSaveUsePassword\"=dword:00000001",
                                   "",
                               }));
  EXPECT_EQ(registry_.Query(kSaverKey, "Blob"), Other("hex:00,01,02,03"));
}

TEST_F(RegistryFileTest, AKeyKnownOnlyThroughItsSubkeysGetsItsOwnSection) {
  const std::string before = Lines({"Windows Registry Editor Version 5.00", "", "[HKEY_CURRENT_USER\\A\\B]", ""});
  Store(before);
  EXPECT_TRUE(registry_.CreateKey("a"));
  EXPECT_EQ(ReadBytes(Path()), before) << "an existing key is not written again";
  ASSERT_TRUE(registry_.SetString("A", "V", "x"));
  EXPECT_EQ(ReadBytes(Path()), before + Lines({"[HKEY_CURRENT_USER\\A]", "\"V\"=\"x\"", ""}));
  EXPECT_EQ(registry_.Query("a", "v"), Text("x"));
}

TEST_F(RegistryFileTest, CreateKeyAddsOnlyTheMissingSections) {
  ASSERT_TRUE(registry_.CreateKey("Software\\Orvane"));
  ASSERT_TRUE(registry_.CreateKey("software\\ORVANE\\Tobble screen saver"));
  EXPECT_EQ(ReadBytes(Path()), Lines({
                                   "Windows Registry Editor Version 5.00",
                                   "",
                                   "[HKEY_CURRENT_USER\\Software]",
                                   "",
                                   "[HKEY_CURRENT_USER\\Software\\Orvane]",
                                   "",
                                   "[HKEY_CURRENT_USER\\software\\ORVANE\\Tobble screen saver]",
                                   "",
                               }));
  EXPECT_TRUE(registry_.CreateKey(""));
}

TEST_F(RegistryFileTest, UnusableFileReadsEmptyAndIsKeptAsBackupBeforeAWrite) {
  const std::string bak = Path() + ".bak";
  struct Case {
    const char* label;
    std::function<void(const std::string& path)> make;
    std::function<void(const std::string& bak)> checkBackup;
  };
  const auto file = [](const char* label, std::string bytes) {
    return Case{label, [bytes](const std::string& path) { WriteBytes(path, bytes); },
                [bytes](const std::string& backup) { EXPECT_EQ(ReadBytes(backup), bytes); }};
  };
  const Case cases[] = {
      file("binary garbage", "\x7F" "ELF\x02\x01\x00\x00garbage\xFF\xFE\r\n[HKEY_CURRENT_USER\\K]"s),
      file("another header", Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                                    "\"Speed\"=\"1\""})),
      file("UTF-16 text", "\xFF\xFEW\0i\0n\0d\0o\0w\0s\0"s),
      file("no header", Lines({"[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                               "\"Speed\"=\"1\""})),
      {"a directory", [](const std::string& path) { fs::create_directory(path); },
       [](const std::string& backup) { EXPECT_TRUE(fs::is_directory(backup)); }},
      {"a dangling symbolic link", [](const std::string& path) { fs::create_symlink("nowhere", path); },
       [](const std::string& backup) { EXPECT_EQ(fs::read_symlink(backup), "nowhere"); }},
  };
  fs::create_directories(DirectoryOf(Path()));
  for (const Case& c : cases) {
    fs::remove_all(Path());
    fs::remove_all(bak);
    c.make(Path());
    EXPECT_FALSE(registry_.KeyExists("Software")) << c.label;
    EXPECT_EQ(registry_.Query(kSaverKey, "Speed"), std::nullopt) << c.label;

    ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4")) << c.label;

    EXPECT_EQ(ReadBytes(Path()), kFreshFile) << c.label;
    c.checkBackup(bak);
  }
}

// UTF-16LE with a byte-order mark, as the registry editor exports.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

TEST_F(RegistryFileTest, ReadsTheEditorsUtf16ExportAndWritesItsOwnFormat) {
  Store(Utf16Le(u"Windows Registry Editor Version 5.00\r\n\r\n"
                u"[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]\r\n"
                u"\"Speed\"=\"7\"\r\n\"Caf\u00e9 \U0001F431\"=\"\u00e9\"\r\n"
                u"\"Broken\"=\"\xD800x\"\r\n\r\n"
                u"[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                u"\"ScreenSaveUsePassword\"=dword:00000001\r\n"));
  EXPECT_EQ(registry_.Query(kSaverKey, "Speed"), Text("7"));
  EXPECT_EQ(registry_.Query(kSaverKey, "Caf\u00e9 \U0001F431"), Text("\u00e9"));
  EXPECT_EQ(registry_.Query(kSaverKey, "Broken"), Text("\uFFFDx"));
  EXPECT_EQ(registry_.Query("Control Panel\\Desktop", "ScreenSaveUsePassword"), Dword(1));

  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "3"));
  EXPECT_EQ(ReadBytes(Path()), Lines({
                                   "Windows Registry Editor Version 5.00",
                                   "",
                                   "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                                   "\"Speed\"=\"3\"",
                                   "\"Caf\u00e9 \U0001F431\"=\"\u00e9\"",
                                   "\"Broken\"=\"\uFFFDx\"",
                                   "",
                                   "[HKEY_CURRENT_USER\\Control Panel\\Desktop]",
                                   "\"ScreenSaveUsePassword\"=dword:00000001",
                               }));
  EXPECT_FALSE(fs::exists(Path() + ".bak"));
}

TEST_F(RegistryFileTest, AnEarlierBackupIsNeverOverwritten) {
  const std::string firsts[] = {"first unusable file", "second unusable file", "third"};
  for (const std::string& bytes : firsts) {
    Store(bytes);
    ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4")) << bytes;
  }
  EXPECT_EQ(ReadBytes(Path() + ".bak"), firsts[0]);
  EXPECT_EQ(ReadBytes(Path() + ".bak.1"), firsts[1]);
  EXPECT_EQ(ReadBytes(Path() + ".bak.2"), firsts[2]);
  EXPECT_EQ(ReadBytes(Path()), kFreshFile);
}

TEST_F(RegistryFileTest, ALinkToTheUsersOwnFileStandsForThatFile) {
  const std::string kept = dir_ / "dotfiles/registry.reg";
  fs::create_directories(DirectoryOf(kept));
  fs::create_directories(DirectoryOf(Path()));
  WriteBytes(kept, Lines({"Windows Registry Editor Version 5.00", "",
                          "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                          "\"Speed\"=\"7\""}));
  fs::create_symlink(kept, Path());
  EXPECT_EQ(registry_.Query(kSaverKey, "Speed"), Text("7"));
  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "2"));
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_EQ(fs::read_symlink(Path()), kept);
  EXPECT_EQ(registry_.Query(kSaverKey, "Speed"), Text("2"));
  EXPECT_NE(ReadBytes(kept).find("\"Speed\"=\"2\""), std::string::npos);
  EXPECT_FALSE(fs::exists(Path() + ".bak"));

  // Another user's file behind the link is never written: the link is kept as the backup.
  ASSERT_EQ(::chown(kept.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
  const std::string theirs = ReadBytes(kept);
  EXPECT_EQ(registry_.Query(kSaverKey, "Speed"), std::nullopt);
  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "5"));
  EXPECT_EQ(ReadBytes(kept), theirs);
  EXPECT_TRUE(fs::is_symlink(Path() + ".bak"));
  EXPECT_FALSE(fs::is_symlink(Path()));
  EXPECT_EQ(registry_.Query(kSaverKey, "Speed"), Text("5"));
}

TEST_F(RegistryFileTest, AnEmptyFileIsAnEmptyRegistryAndKeepsItsMode) {
  Store("");
  ASSERT_EQ(::chmod(Path().c_str(), 0640), 0);
  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4"));
  EXPECT_EQ(ReadBytes(Path()), kFreshFile);
  EXPECT_EQ(ModeOf(Path()), 0640u);
  EXPECT_FALSE(fs::exists(Path() + ".bak"));
}

TEST_F(RegistryFileTest, RefusesWhatItCannotStore) {
  struct Case {
    const char* label;
    std::function<bool(RegistryFile&)> write;
  };
  const Case cases[] = {
      {"line break in the text", [](RegistryFile& r) { return r.SetString("K", "V", "a\r\n[HKEY_CURRENT_USER\\X]"); }},
      {"NUL in the text", [](RegistryFile& r) { return r.SetString("K", "V", "a\0b"s); }},
      {"line break in the name", [](RegistryFile& r) { return r.SetDword("K", "V\n", 1); }},
      {"line break in the key", [](RegistryFile& r) { return r.CreateKey("K\n[X]"); }},
      {"empty key component", [](RegistryFile& r) { return r.SetString("A\\\\B", "V", "x"); }},
      {"leading separator", [](RegistryFile& r) { return r.CreateKey("\\A"); }},
      {"trailing separator", [](RegistryFile& r) { return r.SetDword("A\\", "V", 1); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.write(registry_)) << c.label;
    EXPECT_FALSE(fs::exists(Path())) << c.label;
  }
}

TEST_F(RegistryFileTest, FailsWhenTheFileCannotBeWritten) {
  WriteBytes(dir_ / "config", "a file where the directory should be");
  EXPECT_FALSE(registry_.CreateKey("K"));
  EXPECT_FALSE(registry_.SetString("K", "V", "x"));
  EXPECT_FALSE(registry_.SetDword("K", "V", 1));
  EXPECT_FALSE(registry_.KeyExists("K"));
}

TEST_F(RegistryFileTest, ConcurrentWritersLoseNothing) {
  constexpr int kValues = 100;
  const auto writer = [&](char who) {
    return [&, who] {
      RegistryFile registry(Path());
      for (int i = 0; i < kValues; ++i) {
        if (!registry.SetString(kSaverKey, who + std::to_string(i), std::to_string(i))) return 1;
      }
      return 0;
    };
  };
  const pid_t a = testsupport::StartChild(writer('A'));
  const pid_t b = testsupport::StartChild(writer('B'));
  ASSERT_EQ(testsupport::WaitChild(a), 0);
  ASSERT_EQ(testsupport::WaitChild(b), 0);
  for (int i = 0; i < kValues; ++i) {
    EXPECT_EQ(registry_.Query(kSaverKey, "A" + std::to_string(i)), Text(std::to_string(i)));
    EXPECT_EQ(registry_.Query(kSaverKey, "B" + std::to_string(i)), Text(std::to_string(i)));
  }
}

}  // namespace
}  // namespace posixfs
