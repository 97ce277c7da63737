/*
 * Checks a registry kept as a regedit text file: reading and writing values and keys, which input
 * formats are accepted, and what happens to files that cannot be used. Tests store bytes at the
 * fixture's path, call the RegistryFile, and compare both the lookup result and the exact file
 * afterwards. Links, locks, file rights and concurrent writers are set up with real system calls,
 * partly in forked children. The last test covers ReadRegistryFile, which works on a path without
 * a RegistryFile object and must leave the directory as it found it.
 */
#include "platform/posix/RegistryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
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

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// RegValue and not in the unnamed one below. It prints the text and the number whatever the type,
// so a mismatch in a field the type does not use is visible too.
void PrintTo(const RegValue& value, std::ostream* out) {
  *out << "{type " << static_cast<int>(value.type) << ", \"" << value.text << "\", " << value.dword << "}";
}

namespace {

using namespace std::string_literals;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
namespace fs = std::filesystem;

// Keys are given without a hive; in the file they appear below HKEY_CURRENT_USER.
constexpr std::string_view kSaverKey = "Software\\Orvane\\Tobble screen saver\\ScreenSaver";

// The lines of a file as written: each ends in CR LF.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

// What storing Speed=4 under kSaverKey makes of a missing, empty or unusable file: the header,
// then one section for each of the four key levels, each followed by a blank line. Several tests
// compare against it, so a change to the written format has to be made here as well.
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

// These three build expected values, with the field that the type does not use left empty or zero.
RegValue Text(std::string text) { return {RegType::String, std::move(text), 0}; }
RegValue Dword(std::uint32_t value) { return {RegType::Dword, "", value}; }
// For types that are neither string nor dword the text is what follows the equals sign, unparsed,
// with continuation lines joined.
RegValue Other(std::string raw) { return {RegType::Other, std::move(raw), 0}; }

// The file lies two directories below the temporary one and neither exists at first, so a test
// that calls no Store also covers their creation.
class RegistryFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_ / "config/orvane/registry.reg"; }
  void Store(std::string_view bytes) const {
    fs::create_directories(DirectoryOf(Path()));
    WriteBytes(Path(), bytes);
  }
  // Follows links, and gives 0 after a failed stat, which has already been reported as a test
  // failure by then.
  mode_t ModeOf(const std::string& path) const {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  // The second constructor argument. The link tests below rely on it: a link is accepted only when
  // it leads to a file inside this tree.
  std::string ConfigTree() const { return dir_ / "config"; }
  // The value a read finds; nullopt for a missing one and for a file that cannot be read.
  std::optional<RegValue> Query(std::string_view key, std::string_view name) const {
    Lookup found = registry_.Read(key, name);
    // Absent and Unreadable both become nullopt here; tests that need the difference call Read and
    // look at the status.
    if (found.status != Lookup::Status::Found) return std::nullopt;
    return std::move(found.value);
  }

  // Must be declared before registry_, whose initializer calls Path() and ConfigTree(), and both
  // read dir_. Members are built in the order of their declaration.
  testsupport::TempDir dir_;
  RegistryFile registry_{Path(), ConfigTree()};
};

TEST_F(RegistryFileTest, FirstWriteMakesAPrivateRegeditFileWithEveryParentKey) {
  EXPECT_FALSE(registry_.KeyExists("Software"));
  EXPECT_EQ(Query(kSaverKey, "Speed"), std::nullopt);

  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4"));

  EXPECT_EQ(ReadBytes(Path()), kFreshFile);
  // The new directories and the file are open to their owner alone.
  EXPECT_EQ(ModeOf(dir_ / "config"), 0700u);
  EXPECT_EQ(ModeOf(dir_ / "config/orvane"), 0700u);
  EXPECT_EQ(ModeOf(Path()), 0600u);
  EXPECT_EQ(Query(kSaverKey, "Speed"), Text("4"));
  // The empty name stands for the hive itself, and the parents exist as sections of their own
  // after this write.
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
  // Returns a setter that takes the value name later, so one table can hold calls to both
  // SetString and SetDword.
  const auto text = [](std::string value) {
    return [value](RegistryFile& r, std::string_view name) { return r.SetString("K", name, value); };
  };
  const auto dword = [](std::uint32_t value) {
    return [value](RegistryFile& r, std::string_view name) { return r.SetDword("K", name, value); };
  };
  // Backslashes and quotes are escaped in names as well as in values, the empty name is written as
  // @, and a dword has eight lower-case hexadecimal digits, so 10 becomes 0000000a.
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
    // Each case starts without a file; otherwise the values would pile up in one section and the
    // comparison with a single line would fail.
    fs::remove(Path());
    ASSERT_TRUE(c.set(registry_, c.name)) << c.line;
    EXPECT_EQ(Query("K", c.name), c.expected) << c.line;
    EXPECT_EQ(ReadBytes(Path()), Lines({"Windows Registry Editor Version 5.00", "", "[HKEY_CURRENT_USER\\K]",
                                        c.line, ""}));
  }
}

TEST_F(RegistryFileTest, ReadsRegeditValueLines) {
  // Good and malformed lines are mixed in one section, which also shows that a bad line does not
  // stop the ones after it from being read.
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
  // A backslash before a character that needs no escape stays, so \d is read as \d. "First" and
  // "first" are one name and the later line wins. Dwords may have fewer than eight digits (1f is
  // 31) but not nine. Lines that do not parse count as missing values, not as an unreadable file.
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
      {"FIRST", Text("2")},
      {"TooLong", std::nullopt},
      {"NotHex", std::nullopt},
      {"Open", std::nullopt},
      {"Trailing", std::nullopt},
      {"Word", std::nullopt},
      {"NoQuotes", std::nullopt},
      {"Missing", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Query("K", c.name), c.expected) << c.name;
}

TEST_F(RegistryFileTest, KeysCompareWithoutCaseAndSubkeysMakeTheirParentsExist) {
  // No section exists for Software or Software\Orvane themselves; they can be found only through
  // the subkey.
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
  // A key exists when the asked path matches whole components at the start of a section's path.
  // "Soft" and "Software\Orv" are prefixes of the text only, and "Software\Machine" stands in
  // another hive. Doubled or leading separators match nothing.
  const Case cases[] = {
      {"Software\\Orvane\\Tobble", true}, {"SOFTWARE\\orvane\\tOBBLE", true}, {"software\\orvane", true},
      {"Software", true},                 {"Soft", false},                    {"Software\\Orv", false},
      {"Software\\Orvane\\Tobble\\Sub", false}, {"Control Panel\\Desktop", true},
      {"Software\\Machine", false},       {"Software\\\\Orvane", false},     {"\\Software", false},
  };
  for (const Case& c : cases) EXPECT_EQ(registry_.KeyExists(c.key), c.exists) << c.key;
  EXPECT_EQ(Query("CONTROL PANEL\\desktop", "screensaveusepassword"), Dword(1));
  // The value is in the file, but under HKEY_LOCAL_MACHINE, which must not leak into lookups.
  EXPECT_EQ(Query("Software\\Machine", "Speed"), std::nullopt);
}

TEST_F(RegistryFileTest, ReplacesAValueOfAnyTypeInPlaceKeepingItsStoredName) {
  // The neighbours on both sides show that the new line takes the old one's place and is not
  // appended at the end of the section.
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
  // The name in the file keeps its spelling: a write to "Speed" leaves "speed" or "SPEED" as it
  // was. A binary value that spans three lines has to go as a whole, or its continuation lines
  // would remain as broken text below the new value.
  const Case cases[] = {
      {"dword by string", file("\"speed\"=dword:00000005\r\n"),
       [](RegistryFile& r) { return r.SetString("K", "Speed", "4"); }, file("\"speed\"=\"4\"\r\n"), Text("4")},
      {"string by dword", file("\"SPEED\"=\"4\"\r\n"), [](RegistryFile& r) { return r.SetDword("k", "Speed", 5); },
       file("\"SPEED\"=dword:00000005\r\n"), Dword(5)},
      {"binary over several lines by string", file("\"Speed\"=hex:01,\\\r\n  02,\\\r\n  03\r\n"),
       [](RegistryFile& r) { return r.SetString("K", "Speed", "4"); }, file("\"Speed\"=\"4\"\r\n"), Text("4")},
      {"the later of duplicates, which is the one read", file("\"Speed\"=\"1\"\r\n\"Speed\"=\"2\"\r\n"),
       [](RegistryFile& r) { return r.SetString("K", "Speed", "4"); },
       file("\"Speed\"=\"1\"\r\n\"Speed\"=\"4\"\r\n"), Text("4")},
  };
  for (const Case& c : cases) {
    Store(c.before);
    ASSERT_TRUE(c.set(registry_)) << c.label;
    EXPECT_EQ(ReadBytes(Path()), c.after) << c.label;
    EXPECT_EQ(Query("K", "Speed"), c.expected) << c.label;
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
  // Lands after the line that does not parse and before the two blank lines that end the section.
  // The Speed in the other hive must stay at 9.
  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4"));
  // A key that is not in the file yet, so its parent section and its own are added at the end.
  ASSERT_TRUE(registry_.SetDword("Control Panel\\Desktop", "ScreenSaveUsePassword", 1));

  // The text of each old line is kept, but line ends are not: the file came in with LF and goes
  // out with CR LF throughout.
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
  // The lines stay split in the file while the value reads as one piece, without the backslash and
  // the leading blanks.
  EXPECT_EQ(Query(kSaverKey, "Blob"), Other("hex:00,01,02,03"));
}

TEST_F(RegistryFileTest, AKeyKnownOnlyThroughItsSubkeysGetsItsOwnSection) {
  const std::string before = Lines({"Windows Registry Editor Version 5.00", "", "[HKEY_CURRENT_USER\\A\\B]", ""});
  Store(before);
  // A\B already makes A exist, so nothing is written; the comparison after this would show a
  // section added for it.
  EXPECT_EQ(registry_.CreateKey("a"), RegistryFile::KeyCreation::Done);
  EXPECT_EQ(ReadBytes(Path()), before) << "an existing key is not written again";
  // A value needs a section to stand in, so this time [A] is added, after the section of its own
  // subkey.
  ASSERT_TRUE(registry_.SetString("A", "V", "x"));
  EXPECT_EQ(ReadBytes(Path()), before + Lines({"[HKEY_CURRENT_USER\\A]", "\"V\"=\"x\"", ""}));
  EXPECT_EQ(Query("a", "v"), Text("x"));
}

TEST_F(RegistryFileTest, CreateKeyAddsOnlyTheMissingSections) {
  ASSERT_EQ(registry_.CreateKey("Software\\Orvane"), RegistryFile::KeyCreation::Done);
  // The two upper levels are matched without case and not repeated. The new section takes the
  // spelling of this call, so the file holds both "Software" and "software".
  ASSERT_EQ(registry_.CreateKey("software\\ORVANE\\Tobble screen saver"), RegistryFile::KeyCreation::Done);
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
  // The hive itself needs no section, so there is nothing to create.
  EXPECT_EQ(registry_.CreateKey(""), RegistryFile::KeyCreation::Done);
}

TEST_F(RegistryFileTest, UnusableFileReadsEmptyAndIsKeptAsBackupBeforeAWrite) {
  const std::string bak = Path() + ".bak";
  struct Case {
    const char* label;
    std::function<void(const std::string& path)> make;
    std::function<void(const std::string& bak)> checkBackup;
  };
  // Builds a whole case from its bytes: the same bytes that are stored must turn up unchanged in
  // the backup.
  const auto file = [](const char* label, std::string bytes) {
    return Case{label, [bytes](const std::string& path) { WriteBytes(path, bytes); },
                [bytes](const std::string& backup) { EXPECT_EQ(ReadBytes(backup), bytes); }};
  };
  // Several of these hold a valid Speed line, so a reader that ignored the header would find "1"
  // and fail the test. The size case has a correct header followed by 4 << 20 = 4194304
  // semicolons, so its length is all that rules it out. The UTF-16 case has the byte-order mark
  // but only the first word of a header.
  const Case cases[] = {
      file("binary garbage", "\x7F" "ELF\x02\x01\x00\x00garbage\xFF\xFE\r\n[HKEY_CURRENT_USER\\K]"s),
      file("another header", Lines({"REGEDIT5", "", "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                                    "\"Speed\"=\"1\""})),
      file("past the size bound", Lines({"Windows Registry Editor Version 5.00", ""}) + std::string(4 << 20, ';')),
      file("UTF-16 text", "\xFF\xFEW\0i\0n\0d\0o\0w\0s\0"s),
      file("no header", Lines({"[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                               "\"Speed\"=\"1\""})),
      {"a directory", [](const std::string& path) { fs::create_directory(path); },
       [](const std::string& backup) { EXPECT_TRUE(fs::is_directory(backup)); }},
  };
  fs::create_directories(DirectoryOf(Path()));
  for (const Case& c : cases) {
    fs::remove_all(Path());
    // With a backup already there the next one would get a numbered name, and checkBackup would
    // look at the old file.
    fs::remove_all(bak);
    c.make(Path());
    EXPECT_FALSE(registry_.KeyExists("Software")) << c.label;
    EXPECT_EQ(Query(kSaverKey, "Speed"), std::nullopt) << c.label;
    // Query has just shown no value, which would also be true of a missing file; the status tells
    // them apart.
    EXPECT_EQ(registry_.Read(kSaverKey, "Speed").status, Lookup::Status::Unreadable) << c.label;

    ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4")) << c.label;

    // Nothing of the unusable file is carried over: the result is the same as after a first write.
    EXPECT_EQ(ReadBytes(Path()), kFreshFile) << c.label;
    c.checkBackup(bak);
  }
}

// UTF-16: little-endian with a byte-order mark is what the registry editor exports; other tools
// leave the mark out or write big-endian.
std::string Utf16(std::u16string_view text, bool littleEndian, bool mark) {
  std::string bytes;
  // Splits a 16-bit unit into two bytes. The mark 0xFEFF becomes FF FE in little-endian order and
  // FE FF in big-endian order, which is how a reader can recognise the order.
  const auto put = [&](char16_t unit) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes.push_back(littleEndian ? low : high);
    bytes.push_back(littleEndian ? high : low);
  };
  if (mark) put(0xFEFF);
  // Goes by code units, so a character outside the basic plane is written as its two surrogates,
  // and a lone surrogate passes through as it is.
  for (const char16_t unit : text) put(unit);
  return bytes;
}

TEST_F(RegistryFileTest, ReadsUtf16InEitherByteOrderAndWritesItsOwnFormat) {
  struct Case {
    const char* label;
    bool littleEndian;
    bool mark;
  };
  // Without a mark the byte order can be told only from the text itself.
  const Case cases[] = {{"LE with mark", true, true},
                        {"LE without mark", true, false},
                        {"BE with mark", false, true},
                        {"BE without mark", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removes the whole directory, so that a backup found at the end of the loop can only come
    // from this case.
    fs::remove_all(DirectoryOf(Path()));
    Store(Utf16(u"Windows Registry Editor Version 5.00\r\n\r\n"
                u"[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]\r\n"
                u"\"Speed\"=\"7\"\r\n\"Caf\u00e9 \U0001F431\"=\"\u00e9\"\r\n"
                u"\"Broken\"=\"\xD800x\"\r\n\r\n"
                u"[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                u"\"ScreenSaveUsePassword\"=dword:00000001\r\n",
                c.littleEndian, c.mark));
    EXPECT_EQ(Query(kSaverKey, "Speed"), Text("7"));
    EXPECT_EQ(Query(kSaverKey, "Caf\u00e9 \U0001F431"), Text("\u00e9"));
    // The text has half a surrogate pair before the x. It is read as the replacement character,
    // and the rest of the file stays usable.
    EXPECT_EQ(Query(kSaverKey, "Broken"), Text("\uFFFDx"));
    EXPECT_EQ(Query("Control Panel\\Desktop", "ScreenSaveUsePassword"), Dword(1));

    ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "3"));
    // One changed value converts the whole file: UTF-8 without a mark, with the other values kept.
    // The replacement character is now stored for good.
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
    // A backup is for files that could not be read; a change of encoding alone does not call for
    // one.
    EXPECT_FALSE(fs::exists(Path() + ".bak"));
  }
}

TEST_F(RegistryFileTest, ReadsTheOlderAnsiExportAsWindows1252AndWritesItsOwnFormat) {
  // The bytes of 0x80..0x9F that Windows-1252 gives characters to, one it leaves empty (0x81),
  // and Latin-1 above them.
  Store("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
        "\"ScreenSaveUsePassword\"=dword:00000001\r\n"
        "\"Caf\xE9\"=\"\x80 \x93q\x94 \x9F \x81 \xFF\"\r\n"s);
  EXPECT_EQ(Query("Control Panel\\Desktop", "ScreenSaveUsePassword"), Dword(1));
  // Byte 80 becomes the euro sign, 93 and 94 the curly quotes, 9F a capital Y with diaeresis. Byte
  // 81 has no character in Windows-1252 and is kept as U+0081, and FF is the same in Latin-1.
  EXPECT_EQ(Query("Control Panel\\Desktop", "Caf\u00e9"),
            Text("\u20AC \u201Cq\u201D \u0178 \u0081 \u00FF"));

  ASSERT_TRUE(registry_.SetDword("Control Panel\\Desktop", "ScreenSaveUsePassword", 0));
  // The old header has to change together with the encoding: the text is now UTF-8, and under
  // REGEDIT4 it would be decoded as Windows-1252 at the next read.
  EXPECT_EQ(ReadBytes(Path()), Lines({"Windows Registry Editor Version 5.00", "",
                                      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]",
                                      "\"ScreenSaveUsePassword\"=dword:00000000",
                                      "\"Caf\u00e9\"=\"\u20AC \u201Cq\u201D \u0178 \u0081 \u00FF\""}));
  EXPECT_FALSE(fs::exists(Path() + ".bak"));
}

TEST_F(RegistryFileTest, RepeatedSectionsAddUpAndALaterValueWins) {
  Store(Lines({"Windows Registry Editor Version 5.00", "",
               "[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"ScreenSaveUsePassword\"=dword:00000000",
               "\"Early\"=\"e\"", "",
               "[HKEY_CURRENT_USER\\Other]", "\"ScreenSaveUsePassword\"=dword:00000007", "",
               "[HKEY_CURRENT_USER\\control panel\\desktop]", "\"screensaveusepassword\"=dword:00000001",
               "\"Late\"=\"l\"", ""}));
  // The key has two sections that differ in case. The 1 from the later section wins over the 0
  // from the earlier one, and the 7 in the unrelated section between them has no effect.
  EXPECT_EQ(Query("Control Panel\\Desktop", "ScreenSaveUsePassword"), Dword(1));
  EXPECT_EQ(Query("Control Panel\\Desktop", "Early"), Text("e"));
  EXPECT_EQ(Query("Control Panel\\Desktop", "Late"), Text("l"));
  EXPECT_EQ(Query("Other", "ScreenSaveUsePassword"), Dword(7));

  // A write changes the value that reads, so it reads back.
  ASSERT_TRUE(registry_.SetDword("Control Panel\\Desktop", "ScreenSaveUsePassword", 0));
  EXPECT_EQ(Query("Control Panel\\Desktop", "ScreenSaveUsePassword"), Dword(0));
  // The new value must be in the second section. Changing the first would look like a success, but
  // reads would go on returning the 1 that stands later in the file.
  EXPECT_NE(ReadBytes(Path()).find("[HKEY_CURRENT_USER\\control panel\\desktop]\r\n"
                                   "\"screensaveusepassword\"=dword:00000000\r\n"),
            std::string::npos);
}

TEST_F(RegistryFileTest, AnEarlierBackupIsNeverOverwritten) {
  const std::string firsts[] = {"first unusable file", "second unusable file", "third"};
  for (const std::string& bytes : firsts) {
    // Replaces the good file that the previous round's write left behind, so each round finds an
    // unusable one and needs another backup name.
    Store(bytes);
    ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4")) << bytes;
  }
  // The oldest backup has the plain name and later ones count up from .1, so no earlier file is
  // lost.
  EXPECT_EQ(ReadBytes(Path() + ".bak"), firsts[0]);
  EXPECT_EQ(ReadBytes(Path() + ".bak.1"), firsts[1]);
  EXPECT_EQ(ReadBytes(Path() + ".bak.2"), firsts[2]);
  EXPECT_EQ(ReadBytes(Path()), kFreshFile);
}

TEST_F(RegistryFileTest, ALinkToTheUsersOwnFileInTheConfigurationTreeStandsForThatFile) {
  const std::string kept = dir_ / "config/dotfiles/registry.reg";
  fs::create_directories(DirectoryOf(kept));
  fs::create_directories(DirectoryOf(Path()));
  WriteBytes(kept, Lines({"Windows Registry Editor Version 5.00", "",
                          "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                          "\"Speed\"=\"7\""}));
  // The relative target is resolved from the link's own directory, config/orvane, and so leads to
  // config/dotfiles, inside the tree.
  fs::create_symlink("../dotfiles/registry.reg", Path());
  EXPECT_EQ(Query(kSaverKey, "Speed"), Text("7"));
  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "2"));
  // The link must survive the write. Renaming a new file over the path would replace the link and
  // leave the user's real file with the old value.
  EXPECT_EQ(fs::read_symlink(Path()), "../dotfiles/registry.reg");
  EXPECT_EQ(Query(kSaverKey, "Speed"), Text("2"));
  EXPECT_NE(ReadBytes(kept).find("\"Speed\"=\"2\""), std::string::npos);
  EXPECT_FALSE(fs::exists(Path() + ".bak"));
}

TEST_F(RegistryFileTest, AnyOtherLinkIsNeitherReadThroughNorReplaced) {
  // Valid text with a value that the test asks for, so following the link would give Found and the
  // expected Unreadable proves that it was not followed.
  const std::string registryText = Lines({"Windows Registry Editor Version 5.00", "",
                                          "[HKEY_CURRENT_USER\\Control Panel\\Desktop]",
                                          "\"ScreenSaveUsePassword\"=dword:00000000"});
  struct Case {
    const char* label;
    std::string target;
    std::function<void(const std::string& target)> make;
  };
  const auto file = [&](const std::string& target) {
    fs::create_directories(DirectoryOf(target));
    WriteBytes(target, registryText);
  };
  const Case cases[] = {
      // What root's link to a system file is: a file of the user's, outside the tree.
      {"a file of the user's outside the configuration tree", dir_ / "etc/passwd", file},
      {"a file of another user's", dir_ / "config/theirs.reg",
       [&](const std::string& target) {
         file(target);
         ASSERT_EQ(::chown(target.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
       }},
      {"a directory", dir_ / "config/dir", [](const std::string& target) { fs::create_directories(target); }},
      // A volume that went away: the link is still wanted when it comes back.
      {"nothing", dir_ / "config/gone/registry.reg", [](const std::string&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Deletes the previous link without touching its target; the target outside the tree is
    // removed by the next line.
    fs::remove_all(ConfigTree());
    fs::remove_all(dir_ / "etc");
    fs::create_directories(DirectoryOf(Path()));
    c.make(c.target);
    fs::create_symlink(c.target, Path());
    const std::string before = fs::is_regular_file(c.target) ? ReadBytes(c.target) : "";

    // This holds for the link that leads nowhere too: it is not reported as a missing file, so a
    // caller does not take the value for unset.
    EXPECT_EQ(registry_.Read("Control Panel\\Desktop", "ScreenSaveUsePassword").status,
              Lookup::Status::Unreadable);
    EXPECT_EQ(Query("Control Panel\\Desktop", "ScreenSaveUsePassword"), std::nullopt);
    // Unlike an unusable file at the path itself, which is moved to a backup and replaced, a link
    // like this makes the write fail.
    EXPECT_FALSE(registry_.SetDword("Control Panel\\Desktop", "ScreenSaveUsePassword", 1));
    EXPECT_EQ(registry_.CreateKey("Software"), RegistryFile::KeyCreation::Failed);

    EXPECT_EQ(fs::read_symlink(Path()), c.target);
    if (fs::is_regular_file(c.target)) {
      EXPECT_EQ(ReadBytes(c.target), before);
    }
    // symlink_status does not follow links, so a backup that is itself a dangling link would also
    // be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path() + ".bak")));
  }
}

TEST_F(RegistryFileTest, ReadTellsAMissingValueFromAFileThatCannotBeRead) {
  using Status = Lookup::Status;
  const std::string desktop = Lines({"Windows Registry Editor Version 5.00", "",
                                     "[HKEY_CURRENT_USER\\Control Panel\\Desktop]",
                                     "\"ScreenSaveUsePassword\"=dword:00000001"});
  struct Case {
    const char* label;
    std::function<void()> make;
    const char* key;
    Status expected;
  };
  // Absent means that there is certainly no value: no file, an empty file, no such key, or a plain
  // file where the directory should be. Unreadable means that the file may hold a value that could
  // not be seen.
  const Case cases[] = {
      {"no configuration directory", [] {}, "Control Panel\\Desktop", Status::Absent},
      {"no file", [&] { fs::create_directories(DirectoryOf(Path())); }, "Control Panel\\Desktop", Status::Absent},
      {"an empty file", [&] { Store(""); }, "Control Panel\\Desktop", Status::Absent},
      {"no such key", [&] { Store(desktop); }, "Control Panel\\Other", Status::Absent},
      {"the value", [&] { Store(desktop); }, "Control Panel\\Desktop", Status::Found},
      {"the configuration directory is a file", [&] { WriteBytes(ConfigTree(), ""); }, "Control Panel\\Desktop",
       Status::Absent},
      {"garbage", [&] { Store("\x7F" "ELF\x02garbage"); }, "Control Panel\\Desktop", Status::Unreadable},
  };
  for (const Case& c : cases) {
    // Also handles the case in which the configuration directory is a plain file.
    fs::remove_all(ConfigTree());
    c.make();
    const Lookup found = registry_.Read(c.key, "ScreenSaveUsePassword");
    EXPECT_EQ(found.status, c.expected) << c.label;
    if (c.expected == Status::Found) {
      // The value counts only together with Found, so it is not looked at for the other results.
      EXPECT_EQ(found.value, Dword(1)) << c.label;
    }
  }
}

// A file the process may not open, for lack of rights or of file descriptors, cannot be read;
// it is not missing. Each read runs in a child: as a user without rights (root reads anything),
// or with every descriptor taken.
TEST_F(RegistryFileTest, AFileThatCannotBeOpenedIsUnreadable) {
  Store(Lines({"Windows Registry Editor Version 5.00"}));
  const bool root = ::geteuid() == 0;
  // The child runs as kNobody and must be able to pass through the directories, which belong to
  // root. With the whole tree handed over, the mode of the file is the only thing left in its way.
  if (root) {
    ASSERT_EQ(::chown(dir_.path().c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
      ASSERT_EQ(::lchown(entry.path().c_str(), testsupport::kNobody, testsupport::kNobody), 0);
  }
  // Without root the child stays the same user, for whom mode 000 already denies access.
  const std::optional<uid_t> user = root ? std::optional<uid_t>(testsupport::kNobody) : std::nullopt;
  // The answer goes back as an exit status because a failed expectation in a forked child would
  // not be counted in the parent.
  const auto readsUnreadable = [&] {
    return registry_.Read("K", "V").status == Lookup::Status::Unreadable ? 0 : 1;
  };

  ASSERT_EQ(::chmod(Path().c_str(), 0), 0);
  EXPECT_EQ(testsupport::RunInChild(readsUnreadable, user), 0) << "mode 000";
  // Gives the rights back, so that in the next check only the lack of descriptors can make the
  // open fail.
  ASSERT_EQ(::chmod(Path().c_str(), 0600), 0);

  const auto withoutDescriptors = [&] {
    // The descriptors are left open on purpose; they belong to the child and end with it. Status 2
    // below means that the loop stopped for some other reason than the descriptor limit, so the
    // setup did not work.
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    return errno == EMFILE ? readsUnreadable() : 2;
  };
  EXPECT_EQ(testsupport::RunInChild(withoutDescriptors, user), 0) << "out of file descriptors";
}

// Another process writing the file holds its lock; a lock taken here on "registry.reg.lock"
// stands for it.
TEST_F(RegistryFileTest, ALockSomeoneKeepsHoldsUpNoReadAndNoWriteForLong) {
  using Clock = std::chrono::steady_clock;
  Store(kFreshFile);
  const UniqueFd held(::open((Path() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(held);
  // LOCK_NB makes the test fail at once if the lock is taken, instead of hanging.
  ASSERT_EQ(::flock(held.get(), LOCK_EX | LOCK_NB), 0);

  const auto start = Clock::now();
  // Needs no write and therefore no lock, so it reports Done even while another process holds it.
  EXPECT_EQ(registry_.CreateKey("Software\\Orvane"), RegistryFile::KeyCreation::Done);  // there already
  // Busy differs from Failed: the key could not be added now, but a later attempt may work. It
  // must come back without waiting.
  EXPECT_EQ(registry_.CreateKey("Software\\New"), RegistryFile::KeyCreation::Busy);
  EXPECT_EQ(registry_.Read(kSaverKey, "Speed").value, Text("4"));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200)) << "nothing above waits for the lock";
  // In contrast to CreateKey, setting a value may wait a little for the lock before it gives up.
  // The bound of one second covers the calls above as well, as both checks measure from the same
  // start.
  EXPECT_FALSE(registry_.SetString(kSaverKey, "Speed", "5"));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "a write waits a moment at most";
  EXPECT_EQ(ReadBytes(Path()), kFreshFile);

  ASSERT_EQ(::flock(held.get(), LOCK_UN), 0);
  // With the lock released the same RegistryFile object writes again, so the failed attempts left
  // nothing behind that blocks it.
  ASSERT_TRUE(registry_.SetString("Software\\New", "Speed", "5"));
  EXPECT_TRUE(registry_.KeyExists("Software\\New"));
}

TEST_F(RegistryFileTest, AnEmptyFileIsAnEmptyRegistryAndKeepsItsMode) {
  // An empty file has no header either, but it is taken as a registry without keys and not as an
  // unusable file, so there is no backup.
  Store("");
  ASSERT_EQ(::chmod(Path().c_str(), 0640), 0);
  ASSERT_TRUE(registry_.SetString(kSaverKey, "Speed", "4"));
  EXPECT_EQ(ReadBytes(Path()), kFreshFile);
  // The mode set above is kept; a new file would have had 0600.
  EXPECT_EQ(ModeOf(Path()), 0640u);
  EXPECT_FALSE(fs::exists(Path() + ".bak"));
}

TEST_F(RegistryFileTest, RefusesWhatItCannotStore) {
  struct Case {
    const char* label;
    std::function<bool(RegistryFile&)> write;
  };
  // The first text would close its line and open a section of its own in the file. CreateKey has
  // three results, so its cases count anything but Failed as a write that went through.
  const Case cases[] = {
      {"line break in the text", [](RegistryFile& r) { return r.SetString("K", "V", "a\r\n[HKEY_CURRENT_USER\\X]"); }},
      {"NUL in the text", [](RegistryFile& r) { return r.SetString("K", "V", "a\0b"s); }},
      {"line break in the name", [](RegistryFile& r) { return r.SetDword("K", "V\n", 1); }},
      {"line break in the key",
       [](RegistryFile& r) { return r.CreateKey("K\n[X]") != RegistryFile::KeyCreation::Failed; }},
      {"empty key component", [](RegistryFile& r) { return r.SetString("A\\\\B", "V", "x"); }},
      {"leading separator",
       [](RegistryFile& r) { return r.CreateKey("\\A") != RegistryFile::KeyCreation::Failed; }},
      {"trailing separator", [](RegistryFile& r) { return r.SetDword("A\\", "V", 1); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.write(registry_)) << c.label;
    // Refused before anything is created; since no case may make the file, none of them needs a
    // cleanup.
    EXPECT_FALSE(fs::exists(Path())) << c.label;
  }
}

TEST_F(RegistryFileTest, FailsWhenTheFileCannotBeWritten) {
  // A plain file has the directory's name, so the directories for the registry cannot be made.
  WriteBytes(dir_ / "config", "a file where the directory should be");
  EXPECT_EQ(registry_.CreateKey("K"), RegistryFile::KeyCreation::Failed);
  EXPECT_FALSE(registry_.SetString("K", "V", "x"));
  EXPECT_FALSE(registry_.SetDword("K", "V", 1));
  EXPECT_FALSE(registry_.KeyExists("K"));
}

TEST_F(RegistryFileTest, ConcurrentWritersLoseNothing) {
  constexpr int kValues = 100;
  const auto writer = [&](char who) {
    return [&, who] {
      // Each child has its own object, as separate programs would, so the writers can be kept
      // apart only by what they share on disk.
      RegistryFile registry(Path(), ConfigTree());
      for (int i = 0; i < kValues; ++i) {
        if (!registry.SetString(kSaverKey, who + std::to_string(i), std::to_string(i))) return 1;
      }
      return 0;
    };
  };
  const pid_t a = testsupport::StartChild(writer('A'));
  // Both run before either is waited for. A write reads the file, changes it and stores it whole,
  // so without a lock around all of that one child would drop values the other had just added.
  const pid_t b = testsupport::StartChild(writer('B'));
  ASSERT_EQ(testsupport::WaitChild(a), 0);
  ASSERT_EQ(testsupport::WaitChild(b), 0);
  // Looks for each value by name, so a lost one is reported with its line.
  for (int i = 0; i < kValues; ++i) {
    EXPECT_EQ(Query(kSaverKey, "A" + std::to_string(i)), Text(std::to_string(i)));
    EXPECT_EQ(Query(kSaverKey, "B" + std::to_string(i)), Text(std::to_string(i)));
  }
}

}  // namespace
}  // namespace posixfs

namespace posixfs {
namespace {

using testsupport::WriteBytes;
namespace fs = std::filesystem;

// A system-wide file the program only reads: a link there is followed (an administrator's tools
// keep such links), and nothing beside it is ever made or changed.
TEST(ReadRegistryFile, FollowsLinksTellsMissingFromUnreadableAndWritesNothing) {
  using Status = Lookup::Status;
  testsupport::TempDir dir;
  const std::string path = dir / "orvane/mandatory.reg";
  const std::string elsewhere = dir / "managed/orvane.reg";
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]\r\n"
      "\"Speed\"=\"2\"\r\n";
  struct Case {
    const char* label;
    std::function<void()> make;
    Status expected;
  };
  // A link is followed here, unlike in the user's own registry. One that leads nowhere is still
  // Unreadable and not Absent, so a broken link is not mistaken for a machine without such a file.
  const Case cases[] = {
      {"no file", [] {}, Status::Absent},
      {"the file", [&] { WriteBytes(path, text); }, Status::Found},
      {"a link to a file elsewhere",
       [&] {
         WriteBytes(elsewhere, text);
         fs::create_symlink(elsewhere, path);
       },
       Status::Found},
      {"a link that leads nowhere", [&] { fs::create_symlink(elsewhere, path); },
       Status::Unreadable},
      {"garbage", [&] { WriteBytes(path, "\x7F" "ELF\x02garbage"); }, Status::Unreadable},
      {"a directory", [&] { fs::create_directory(path); }, Status::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both directories are emptied and made again because the cases leave files, links and a
    // directory under the same names.
    fs::remove_all(dir / "orvane");
    fs::remove_all(dir / "managed");
    fs::create_directories(dir / "orvane");
    fs::create_directories(dir / "managed");
    c.make();
    const auto before = fs::directory_iterator(dir / "orvane");
    // Counted after the case has made its file, so the comparison at the end sees only what the
    // read itself adds.
    const std::size_t entries = std::distance(before, fs::directory_iterator());
    const Lookup found = ReadRegistryFile(path, "Software\\Orvane\\Tobble screen saver\\ScreenSaver", "Speed");
    EXPECT_EQ(found.status, c.expected);
    if (c.expected == Status::Found) {
      EXPECT_EQ(found.value, (RegValue{RegType::String, "2", 0}));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "orvane"), fs::directory_iterator()), entries)
        << "no lock, backup or new file beside it";
  }
}

}  // namespace
}  // namespace posixfs
