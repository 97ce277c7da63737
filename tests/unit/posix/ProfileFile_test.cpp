/*
 * Checks reading and writing of INI-style profile files against real files in a temporary
 * directory that each test gets afresh. Most tests run a table of cases: put known bytes in place,
 * call ReadProfileString or WriteProfileString, then compare the result, and after writes the raw
 * file bytes too. Others look at what surrounds the text: mode, owner, inode, leftover files, the
 * lock and the size limit. Cases that need another user or two writers at once run the call in
 * forked children and learn the outcome from the exit status.
 */
#include "platform/posix/ProfileFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/posix/CreatedFiles.h"
#include "platform/posix/UniqueFd.h"
#include "tests/unit/posix/FileTestSupport.h"

namespace posixfs {
namespace {

using namespace std::string_literals;
using testsupport::ReadBytes;
using testsupport::RunInChild;
using testsupport::WriteBytes;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so tests never see each other's files.
// Cases inside one test do share the directory, which is why the loops below rewrite or remove the
// file first.
class ProfileFileTest : public ::testing::Test {
 protected:
  // Only joins the names; the file does not exist until a test or a write creates it.
  std::string Path(std::string_view name = "Orvane.ini") const { return dir_ / name; }

  testsupport::TempDir dir_;
};

// Uses lstat, so a symbolic link would be described itself rather than its target. The tests here
// read `info` without looking at `ok`, so use it on a path that is known to exist; after a failure
// `info` says nothing about the file.
struct StatOf {
  explicit StatOf(const std::string& path) { ok = ::lstat(path.c_str(), &info) == 0; }
  bool ok;
  struct stat info {};
};

TEST_F(ProfileFileTest, ReadsValuesByTheProfileRules) {
  struct Case {
    const char* label;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
  };
  // The expected "fb" is the caller's fallback, which keeps a missing key apart from an empty
  // value. In "first duplicate section wins" K stands only in the second [s], so the search must
  // stop at the end of the first. The bytes C4 and E4 are a Latin-1 capital and small letter pair,
  // which shows that folding stops at ASCII.
  const Case cases[] = {
      {"plain", "[S]\r\nK=v\r\n", "S", "K", "v"},
      {"names fold ASCII case", "[Orvane.Data]\r\nFlag=1\r\n", "ORVANE.data", "fLAG", "1"},
      {"other letters do not fold", "[\xC4]\r\nK=v\r\n", "\xE4", "K", "fb"},
      {"blanks around names and value", "  [ S ]  \r\n\t K \t=\t v w \t\r\n", "S", "K", "v w"},
      {"blanks around the asked names", "[S]\r\nK=v\r\n", " S\t", "\tK ", "v"},
      {"text after the header's bracket", "[S] ; note\r\nK=v\r\n", "S", "K", "v"},
      {"double quotes dropped", "[S]\r\nK=\" v \"\r\n", "S", "K", " v "},
      {"single quotes dropped", "[S]\r\nK='v'\r\n", "S", "K", "v"},
      {"unmatched quotes kept", "[S]\r\nK=\"v'\r\n", "S", "K", "\"v'"},
      {"a lone quote kept", "[S]\r\nK=\"\r\n", "S", "K", "\""},
      {"empty value is not a missing key", "[S]\r\nK=\r\n", "S", "K", ""},
      {"line without = is a key without value", "[S]\r\nK\r\n", "S", "K", ""},
      {"value keeps later =", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
      {"missing key", "[S]\r\nK=v\r\n", "S", "L", "fb"},
      {"missing section", "[S]\r\nK=v\r\n", "T", "K", "fb"},
      {"next section's key is not the section's", "[S]\r\n[T]\r\nK=v\r\n", "S", "K", "fb"},
      {"first duplicate key wins", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "1"},
      {"first duplicate section wins", "[S]\r\nA=1\r\n[s]\r\nK=2\r\n", "S", "K", "fb"},
      {"UTF-8 mark before the first section", "\xEF\xBB\xBF[S]\r\nK=v\r\n", "S", "K", "v"},
  };
  for (const Case& c : cases) {
    // WriteBytes truncates, so nothing of the previous case remains.
    WriteBytes(Path(), c.content);
    EXPECT_EQ(ReadProfileString(Path(), c.section, c.key, "fb"), c.expected) << c.label;
  }
}

TEST_F(ProfileFileTest, ReturnsAtMost1023Characters) {
  const std::string longText(2000, 'x');
  // The cap counts characters of the result, not of the line. In the quoted case the quotes must
  // go before the cut: cutting first would lose the closing quote, and the result would be a lone
  // opening quote and 1022 letters.
  const std::string capped(1023, 'x');
  struct Case {
    const char* label;
    std::string content;
    std::string fallback;
    std::string expected;
  };
  // The 1023-character case guards against cutting one character too early, and the last case
  // shows that the cap holds for the fallback as well, here with an empty file.
  const Case cases[] = {
      {"value", "[S]\r\nK=" + longText + "\r\n", "", capped},
      {"quoted value", "[S]\r\nK=\"" + longText + "\"\r\n", "", capped},
      {"exactly 1023", "[S]\r\nK=" + capped + "\r\n", "", capped},
      {"fallback", "", longText, capped},
  };
  for (const Case& c : cases) {
    WriteBytes(Path(), c.content);
    EXPECT_EQ(ReadProfileString(Path(), "S", "K", c.fallback), c.expected) << c.label;
  }
}

TEST_F(ProfileFileTest, WritesCrLfLinesAndKeepsEveryOtherByte) {
  struct Case {
    const char* label;
    std::optional<std::string> before;  // nullopt: no file yet
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // Only the touched line may differ. A replaced line is rebuilt from the call's key, so "  k =
  // old " becomes "K=v", while the header keeps its own "[s]". A new key goes after the last key
  // line of its section, ahead of blank lines and comments that lead to the next header.
  const Case cases[] = {
      {"creates the file", std::nullopt, "S", "K", "V", "[S]\r\nK=V\r\n"},
      {"empty file", "", "S", "K", "V", "[S]\r\nK=V\r\n"},
      {"replaces in place", "[S]\r\nK=old\r\nL=1\r\n", "S", "K", "new", "[S]\r\nK=new\r\nL=1\r\n"},
      {"replaced line takes the call's spelling", "[s]\r\n  k = old \r\n", "S", "K", "v", "[s]\r\nK=v\r\n"},
      {"empty value", "[S]\r\nK=old\r\n", "S", "K", "", "[S]\r\nK=\r\n"},
      {"appends before the blank lines that end a section", "[A]\r\nX=1\r\n\r\n\r\n[B]\r\nY=2\r\n", "a", "Z",
       "3", "[A]\r\nX=1\r\nZ=3\r\n\r\n\r\n[B]\r\nY=2\r\n"},
      {"appends before a comment that precedes the next section", "[A]\r\nX=1\r\n; about B\r\n[B]\r\n", "A",
       "Z", "3", "[A]\r\nX=1\r\nZ=3\r\n; about B\r\n[B]\r\n"},
      {"appends to an empty section", "[A]\r\n[B]\r\n", "A", "Z", "3", "[A]\r\nZ=3\r\n[B]\r\n"},
      {"appends the section after a blank line", "[A]\r\nX=1\r\n", "B", "Y", "2",
       "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n"},
      {"no second blank line before a new section", "[A]\r\nX=1\r\n\r\n", "B", "Y", "2",
       "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n"},
      {"first of duplicate keys and sections", "[A]\r\nX=1\r\nx=2\r\n[a]\r\nX=3\r\n", "A", "X", "9",
       "[A]\r\nX=9\r\nx=2\r\n[a]\r\nX=3\r\n"},
      {"key only in a duplicate section goes to the first", "[A]\r\n[a]\r\nX=3\r\n", "A", "X", "9",
       "[A]\r\nX=9\r\n[a]\r\nX=3\r\n"},
      {"comments, blank lines and other sections kept", "; top\r\n\r\n[T]\r\nQ = 1 \r\n\r\n[S]\r\n; c\r\nK=1\r\n",
       "S", "K", "2", "; top\r\n\r\n[T]\r\nQ = 1 \r\n\r\n[S]\r\n; c\r\nK=2\r\n"},
  };
  for (const Case& c : cases) {
    // The cases without a `before` need the file to be missing; the previous case's result would
    // otherwise be edited instead.
    fs::remove(Path());
    if (c.before) WriteBytes(Path(), *c.before);
    ASSERT_TRUE(WriteProfileString(Path(), c.section, c.key, c.value)) << c.label;
    EXPECT_EQ(ReadBytes(Path()), c.after) << c.label;
    // Reads back through the parser too, with a fallback that differs from the values written, so
    // a write that the reader cannot find does not pass.
    EXPECT_EQ(ReadProfileString(Path(), c.section, c.key, "fb"), c.value) << c.label;
  }
}

TEST_F(ProfileFileTest, BadInputsGiveDefinedResultsAndWritesLoseNothing) {
  // 5002 characters before the line break, well past the 1023 that a read returns, so a parser
  // with a fixed line buffer would split it and damage the lines after it.
  const std::string longLine = "L=" + std::string(5000, 'x') + "\r\n";
  struct Case {
    const char* label;
    std::function<void(const std::string& path)> make;
    std::string read;                  // what S/K reads, with fallback "fb"
    std::optional<std::string> after;  // the file after writing S/New=x; nullopt: the write fails
  };
  // The bytes are captured by copy because the returned closure is called long after this
  // parameter is gone.
  const auto file = [](std::string bytes) {
    return [bytes](const std::string& path) { WriteBytes(path, bytes); };
  };
  const std::string target = Path("target.ini");
  // Literals with NUL bytes carry the `s` suffix, since a plain literal would end at the first
  // NUL. An added line ends in CR LF even in files with other line ends, and a last line without a
  // break gets one first. The FIFO has no process at its other end, so a plain blocking open for
  // reading would hang the test.
  const Case cases[] = {
      {"garbage bytes", file("\xFF\xFE\x01junk\r\n[S]\r\nK=v\r\n\x80\x81=\x82\r\n"), "v",
       "\xFF\xFE\x01junk\r\n[S]\r\nK=v\r\n\x80\x81=\x82\r\nNew=x\r\n"},
      {"NUL bytes", file("[S]\r\nK=v\0tail\r\n\0\0\0\r\n[T]\r\n"s), "v",
       "[S]\r\nK=v\0tail\r\n\0\0\0\r\nNew=x\r\n[T]\r\n"s},
      {"no final line break", file("[S]\r\nK=v"), "v", "[S]\r\nK=v\r\nNew=x\r\n"},
      {"CR-only line ends", file("[S]\rK=v\r[T]\rA=1\r"), "v", "[S]\rK=v\rNew=x\r\n[T]\rA=1\r"},
      {"LF-only line ends", file("[S]\nK=v\n\n[T]\nA=1\n"), "v", "[S]\nK=v\nNew=x\r\n\n[T]\nA=1\n"},
      {"line over 1023 characters", file("[S]\r\n" + longLine + "K=v\r\n"), "v",
       "[S]\r\n" + longLine + "K=v\r\nNew=x\r\n"},
      {"key line before any section", file("K=early\r\n[S]\r\nK=v\r\n"), "v",
       "K=early\r\n[S]\r\nK=v\r\nNew=x\r\n"},
      {"only keys before any section", file("K=early\r\n"), "fb", "K=early\r\n\r\n[S]\r\nNew=x\r\n"},
      {"a directory", [](const std::string& path) { fs::create_directory(path); }, "fb", std::nullopt},
      {"a dangling symbolic link",
       [&](const std::string& path) { fs::create_symlink(target, path); }, "fb", std::nullopt},
      {"a symbolic link to a profile file",
       [&](const std::string& path) {
         // The target is a valid profile with K=v, so reading "fb" through the link proves that
         // the link was not followed; with garbage in the target the result would be the same
         // either way.
         WriteBytes(target, "[S]\r\nK=v\r\n");
         fs::create_symlink(target, path);
       },
       "fb", std::nullopt},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }, "fb",
       std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string path = Path();
    // The previous case may have left a directory, a link or a FIFO here. Removing a link leaves
    // its target alone, so the target is removed separately.
    fs::remove_all(path);
    fs::remove(target);
    c.make(path);
    // symlink_status reports the link's own type, so replacing a link with a regular file would
    // show.
    const auto typeBefore = fs::symlink_status(path).type();
    const std::optional<std::string> targetBefore =
        fs::exists(target) ? std::optional(ReadBytes(target)) : std::nullopt;

    EXPECT_EQ(ReadProfileString(path, "S", "K", "fb"), c.read) << c.label;
    EXPECT_EQ(WriteProfileString(path, "S", "New", "x"), c.after.has_value()) << c.label;
    if (c.after) {
      EXPECT_EQ(ReadBytes(path), *c.after) << c.label;
      EXPECT_EQ(ReadProfileString(path, "S", "K", "fb"), c.read) << c.label;
      EXPECT_EQ(ReadProfileString(path, "S", "New", "fb"), "x") << c.label;
    } else {
      // Nothing followed, created or replaced.
      EXPECT_EQ(fs::symlink_status(path).type(), typeBefore) << c.label;
      EXPECT_EQ(fs::exists(target) ? std::optional(ReadBytes(target)) : std::nullopt, targetBefore) << c.label;
    }
  }
}

TEST_F(ProfileFileTest, RefusesNamesAndValuesThatWouldBreakLines) {
  const std::string before = "[S]\r\nK=v\r\n";
  struct Case {
    const char* section;
    const char* key;
    std::string value;
  };
  // Each of these would change the structure of the file if it were written as given. The first
  // value would add a line "Evil=1", and the last section name would close its header early and
  // open a section [T].
  const Case cases[] = {
      {"S", "K", "a\r\nEvil=1"}, {"S", "K", "a\rb"}, {"S", "K", "a\0b"s},
      {"S", "K\nEvil", "1"},      {"S]\r\n[T", "K", "1"},
  };
  // Written once, before the loop: each refused call must leave these bytes for the next one.
  WriteBytes(Path(), before);
  for (const Case& c : cases) {
    EXPECT_FALSE(WriteProfileString(Path(), c.section, c.key, c.value)) << c.key;
    EXPECT_EQ(ReadBytes(Path()), before) << c.key;
  }
}

TEST_F(ProfileFileTest, NewFileModeFollowsTheUmaskAndAnExistingModeIsKept) {
  // umask can only be read by setting it, so the old value is taken here and put back at the end.
  const mode_t saved = ::umask(0);
  for (const mode_t mask : {0000, 0022, 0027, 0077}) {
    // Only a newly created file takes its mode from the umask, so each round starts without one.
    fs::remove(Path());
    ::umask(mask);
    ASSERT_TRUE(WriteProfileString(Path(), "S", "K", "v"));
    // 07777 drops the file type bits. With umask 0027 the expected mode is 0666 & ~0027 = 0640.
    EXPECT_EQ(StatOf(Path()).info.st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
  ::umask(022);
  // chmod ignores the umask, which is now 022. Mode 0666 must survive the rewrite although a new
  // file would get 0644, so a replacement file that simply took the umask would fail here.
  for (const mode_t mode : {0600, 0640, 0604, 0666}) {
    ASSERT_EQ(::chmod(Path().c_str(), mode), 0);
    ASSERT_TRUE(WriteProfileString(Path(), "S", "K", "w"));
    EXPECT_EQ(StatOf(Path()).info.st_mode & 07777, mode) << std::oct << mode;
  }
  ::umask(saved);
}

TEST_F(ProfileFileTest, RootKeepsTheOwnerOfAFileItRewrites) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
  WriteBytes(Path(), "[S]\r\nK=v\r\n");
  // Only root may give a file away. A rewrite through a new file would leave it owned by root
  // unless the owner is restored.
  ASSERT_EQ(::chown(Path().c_str(), testsupport::kNobody, testsupport::kNobody), 0);
  ASSERT_TRUE(WriteProfileString(Path(), "S", "K", "w"));
  const StatOf after(Path());
  EXPECT_EQ(after.info.st_uid, testsupport::kNobody);
  EXPECT_EQ(after.info.st_gid, testsupport::kNobody);
  EXPECT_EQ(ReadBytes(Path()), "[S]\r\nK=w\r\n");
}

// The register lives in a directory all users write, with files other users made: a rename
// there would change the owner, or is refused outright in a sticky directory.
TEST_F(ProfileFileTest, AnotherUsersSharedFileIsRewrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  struct Case {
    const char* label;
    mode_t dirMode;
    uid_t fileOwner;
    mode_t fileMode;
    bool writable;
  };
  // The writer is always kNobody. In the sticky directory it cannot rename over root's file, and
  // in the 0755 directories it cannot create a file at all, so the writable cases must succeed by
  // writing into the existing file.
  const Case cases[] = {
      {"root's file in a sticky directory all users write", 01777, 0, 0666, true},
      {"root's file in a directory only root writes", 0755, 0, 0666, true},
      {"own file in a directory only root writes", 0755, testsupport::kNobody, 0644, true},
      {"root's file only root writes", 01777, 0, 0644, false},
  };
  const std::string shared = dir_ / "shared";
  const std::string before = "[S]\r\nK=v\r\n\r\n[T]\r\nA=1\r\n";
  // mkdtemp makes the directory with mode 0700, which would keep kNobody from reaching anything
  // inside it.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  for (const Case& c : cases) {
    fs::remove_all(shared);
    ASSERT_TRUE(fs::create_directory(shared));
    // Set separately because the mode given at creation is reduced by the umask.
    ASSERT_EQ(::chmod(shared.c_str(), c.dirMode), 0);
    const std::string path = shared + "/Orvane.ini";
    WriteBytes(path, before);
    ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
    const StatOf old(path);

    // One write that makes the file longer, one that makes it shorter.
    const int status = RunInChild(
        [&] { return WriteProfileString(path, "S", "New", "x") && WriteProfileString(path, "S", "K", "") ? 0 : 1; },
        testsupport::kNobody);

    EXPECT_EQ(status, c.writable ? 0 : 1) << c.label;
    const StatOf now(path);
    // The same inode number means the file was written in place and not replaced by a rename.
    EXPECT_EQ(now.info.st_ino, old.info.st_ino) << c.label;
    EXPECT_EQ(now.info.st_uid, c.fileOwner) << c.label;
    EXPECT_EQ(now.info.st_mode, old.info.st_mode) << c.label;
    // The text grows from 22 to 29 bytes with "New=x" and then shrinks to 28 when K loses its
    // value. Without cutting the file to length, one stale byte would remain at the end.
    EXPECT_EQ(ReadBytes(path), c.writable ? "[S]\r\nK=\r\nNew=x\r\n\r\n[T]\r\nA=1\r\n" : before) << c.label;
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1) << "no temporary left";
  }
}

TEST_F(ProfileFileTest, GivesUpWhenTheLockIsHeldTooLong) {
  const std::string before = "[S]\r\nK=v\r\n";
  WriteBytes(Path(), before);
  {
    // A flock belongs to the open file description, so this one blocks the write below even though
    // both are in the same process. Read access is enough to take it. The inner block ends the
    // holder's life before the last write, which needs the lock free.
    const UniqueFd holder(::open(Path().c_str(), O_RDONLY));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WriteProfileString(Path(), "S", "K", "w", std::chrono::milliseconds(100)));
    // The call must use up its whole waiting time before it gives up, not fail at the first
    // attempt.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(ReadBytes(Path()), before);
  }
  EXPECT_TRUE(WriteProfileString(Path(), "S", "K", "w", std::chrono::milliseconds(100)));
  EXPECT_EQ(ReadBytes(Path()), "[S]\r\nK=w\r\n");
}

TEST_F(ProfileFileTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kKeys = 200;
  // `who` is copied into the returned closure because the parameter ends with this call. The file
  // does not exist yet, so the two writers also compete to create it.
  const auto writer = [&](char who) {
    return [&, who] {
      for (int i = 0; i < kKeys; ++i) {
        if (!WriteProfileString(Path(), "S", who + std::to_string(i), std::to_string(i))) return 1;
      }
      return 0;
    };
  };
  const pid_t a = testsupport::StartChild(writer('A'));
  // Started before the first child is waited for; otherwise the writers would run one after the
  // other and never overlap.
  const pid_t b = testsupport::StartChild(writer('B'));
  ASSERT_EQ(testsupport::WaitChild(a), 0);
  ASSERT_EQ(testsupport::WaitChild(b), 0);

  const std::string text = ReadBytes(Path());
  // One header line and 200 keys from each writer make 401 lines. A lost update gives fewer, and a
  // second header or a repeated key gives more.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 * kKeys);
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(ReadProfileString(Path(), "S", "A" + std::to_string(i), "lost"), std::to_string(i));
    EXPECT_EQ(ReadProfileString(Path(), "S", "B" + std::to_string(i), "lost"), std::to_string(i));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(ProfileFileTest, AFileOverTheSizeLimitIsNeitherParsedNorWritten) {
  // Just under the limit: an ordinary file. Over it: what another user appended to a shared
  // file to stall its readers, which read the fallback and write nothing.
  const std::string tail = "[S]\r\nK=v\r\n";
  // The `substr(2)` below takes off two semicolons to make up for the line break, so filler and
  // tail together are exactly kProfileSizeLimit bytes. Replacing "v" with "w" keeps that size.
  const std::string underLimit = std::string(kProfileSizeLimit - tail.size(), ';') + "\r\n";
  WriteBytes(Path(), underLimit.substr(2) + tail);
  EXPECT_EQ(ReadProfileString(Path(), "S", "K", "fb"), "v");
  EXPECT_TRUE(WriteProfileString(Path(), "S", "K", "w"));

  // Twelve bytes over: the line break and the ten bytes of `tail`. The section is still there and
  // valid, so reading the fallback shows that the size alone decides.
  const std::string overLimit = std::string(kProfileSizeLimit, ';') + "\r\n" + tail;
  WriteBytes(Path(), overLimit);
  EXPECT_EQ(ReadProfileString(Path(), "S", "K", "fb"), "fb");
  EXPECT_FALSE(WriteProfileString(Path(), "S", "K", "w"));
  EXPECT_EQ(ReadBytes(Path()), overLimit);
}

TEST_F(ProfileFileTest, OnlyAFileThisProcessCreatedIsNotedAsOurs) {
  const std::string existing = dir_ / "existing.ini";
  WriteBytes(existing, "[S]\r\n");
  ASSERT_TRUE(WriteProfileString(existing, "S", "K", "v"));
  // Writing to a file does not make it ours; it has to have been missing when the write began.
  EXPECT_FALSE(IsCreatedFile(StatOf(existing).info));

  ASSERT_TRUE(WriteProfileString(Path(), "S", "K", "v"));
  EXPECT_TRUE(IsCreatedFile(StatOf(Path()).info));
  // Later writes replace the file with a new one, which stays ours.
  ASSERT_TRUE(WriteProfileString(Path(), "S", "K2", "v"));
  EXPECT_TRUE(IsCreatedFile(StatOf(Path()).info));
}

}  // namespace
}  // namespace posixfs
