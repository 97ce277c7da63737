// The single-instance guard on a lock file: it exists while any holder keeps it, the kernel frees
// it with the process, and it lives only where nobody else can reach it.
#include "platform/posix/FileGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "posix/FileTestSupport.h"

namespace {

using posixfs::testsupport::TempDir;
namespace fs = std::filesystem;

// A directory that is missing or cannot be opened gives an empty list. The order is the file
// system's, so callers compare the count or a single name.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(dir, ignored))
    names.push_back(entry.path().filename());
  return names;
}

// Only root can give a file away; as anyone else the file stays ours and the case fails loudly.
void GiveAway(const std::string& path) {
  // Changes the entry itself, never the target of a link. A failure here returns from this helper
  // only, and the caller goes on.
  ASSERT_EQ(lchown(path.c_str(), posixfs::testsupport::kNobody, posixfs::testsupport::kNobody), 0)
      << "run as root to give " << path << " to another user";
}

// Handle 0 means no guard could be had; alreadyExisted means one was, but another holder already
// kept it.
bool NewGuard(const platform::GuardService::Result& result) {
  return result.handle != 0 && !result.alreadyExisted;
}

TEST(FileGuard, ExistsWhileAnyHolderKeepsItAndEachNameAndPlaceHasItsOwn) {
  TempDir dir;
  posixos::FileGuard guard(":5", "", dir / "state");
  const auto first = guard.CreateGuard("a b");
  ASSERT_TRUE(NewGuard(first));
  const auto second = guard.CreateGuard("a b");
  EXPECT_NE(second.handle, 0);
  EXPECT_TRUE(second.alreadyExisted);

  // Pairs that careless joining or escaping would merge with "a b" at ":5", which is held during
  // the loop: "a%20b" looks like its escaped form, and "a b-:5" with no place like name and place
  // run together.
  const struct {
    const char* name;
    const char* place;
  } others[] = {{"a%20b", ":5"}, {"a", ":5"}, {"a b", ":6"}, {"a b", ":5/window-7"},
                {"../a b", ":5"}, {"a b-:5", ""}};
  for (const auto& other : others) {
    posixos::FileGuard elsewhere(other.place, "", dir / "state");
    const auto result = elsewhere.CreateGuard(other.name);
    EXPECT_TRUE(NewGuard(result)) << other.name << " at " << other.place;
    elsewhere.CloseGuard(result.handle);
  }
  // Every guard stayed in its directory, whatever its name holds.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"state"});
  // The guards directory is the only entry, so the slashes in "../a b" and ":5/window-7" made
  // nothing beside it.
  EXPECT_EQ(Entries(dir / "state/orvane").size(), 1u);

  guard.CloseGuard(first.handle);
  const auto third = guard.CreateGuard("a b");  // the second holder still keeps it
  EXPECT_TRUE(third.alreadyExisted);
  guard.CloseGuard(second.handle);
  guard.CloseGuard(third.handle);
  // All three handles are closed by now, so the name is free again.
  const auto again = guard.CreateGuard("a b");
  EXPECT_TRUE(NewGuard(again));
  guard.CloseGuard(again.handle);
}

TEST(FileGuard, AnotherProcessHoldsItUntilItEndsWithoutClosingIt) {
  TempDir dir;
  posixos::FileGuard guard(":5", "", dir / "state");
  // The child writes to took once it has tried for the guard; the parent closes release to let it
  // end.
  int took[2], release[2];
  ASSERT_EQ(pipe(took), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = posixfs::testsupport::StartChild([&] {
    close(release[1]);  // or the read below never sees the end
    const bool created = NewGuard(guard.CreateGuard("g"));
    char byte = 0;
    if (write(took[1], &byte, 1) != 1) return 2;
    // Ends, like a crash, without closing the guard.
    return read(release[0], &byte, 1) >= 0 && created ? 0 : 1;
  });
  // With this end still open here, the read below would wait forever if the child died before
  // writing.
  close(took[1]);
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(took[0], &byte, 1), 1);
  const auto whileItRuns = guard.CreateGuard("g");
  EXPECT_TRUE(whileItRuns.alreadyExisted);
  guard.CloseGuard(whileItRuns.handle);
  // Closes the last writing end, so the child's read returns 0 and it exits, with status 0 only if
  // its guard was new.
  close(release[1]);
  EXPECT_EQ(posixfs::testsupport::WaitChild(child), 0);
  EXPECT_TRUE(NewGuard(guard.CreateGuard("g")));
  close(took[0]);
}

TEST(FileGuard, TheRuntimeDirectoryServesOnlyWhenItIsOursAndNobodyElseMayWriteIt) {
  const struct {
    const char* name;
    std::function<void(const TempDir&, const std::string& runtime)> make;
    // True if the guard file goes into the runtime directory, false if it falls back to the state
    // directory.
    bool used;
  } cases[] = {
      {"private", [](const TempDir&, const std::string& r) { fs::create_directory(r); }, true},
      {"readable by all",
       [](const TempDir&, const std::string& r) { mkdir(r.c_str(), 0755); }, true},
      {"writable by its group",
       [](const TempDir&, const std::string& r) {
         // mkdir's mode is cut by the umask, so chmod sets the bits the case is about: under 022,
         // mkdir with 0770 would give 0750, which the group cannot write.
         mkdir(r.c_str(), 0700);
         chmod(r.c_str(), 0770);
       },
       false},
      {"writable by all, sticky",
       [](const TempDir&, const std::string& r) {
         mkdir(r.c_str(), 0700);
         chmod(r.c_str(), 01777);
       },
       false},
      {"a link to a private directory",
       [](const TempDir& d, const std::string& r) {
         // The target would pass by itself, so only the link can be the reason for refusing it.
         mkdir((d / "real").c_str(), 0700);
         fs::create_directory_symlink(d / "real", r);
       },
       false},
      {"a file", [](const TempDir&, const std::string& r) { posixfs::testsupport::WriteBytes(r, ""); },
       false},
      {"missing", [](const TempDir&, const std::string&) {}, false},
      {"another user's",
       [](const TempDir&, const std::string& r) {
         mkdir(r.c_str(), 0700);
         GiveAway(r);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string runtime = dir / "runtime";
    c.make(dir, runtime);
    posixos::FileGuard guard(":5", runtime, dir / "state");
    // A guard is made either way; only its place differs.
    EXPECT_TRUE(NewGuard(guard.CreateGuard("g")));
    const std::string own = dir / "state/orvane/guards";
    if (c.used) {
      EXPECT_EQ(Entries(runtime).size(), 1u);
      EXPECT_FALSE(fs::exists(own));
    } else {
      EXPECT_EQ(Entries(own).size(), 1u);
      struct stat info {};
      // lstat, so that a link in the directory's place would not pass for it; the mask leaves just
      // the permission bits, and 0700 is the owner alone.
      ASSERT_EQ(lstat(own.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
      // Only the link case makes this directory; nothing may have been written through the link.
      if (fs::is_directory(dir / "real")) {
        EXPECT_TRUE(Entries(dir / "real").empty());
      }
    }
  }
}

// A wrong file in a good runtime directory gives handle 0; there is no falling back to the state
// directory as there is for a bad runtime directory.
TEST(FileGuard, AGuardFileThatIsNotOursAndPrivateIsNoGuard) {
  const struct {
    const char* name;
    std::function<void(const TempDir&, const std::string& file)> replace;
  } cases[] = {
      {"a link to a file of ours",
       [](const TempDir& d, const std::string& f) {
         // Private and ours, so being reached through a link is all that is wrong with it.
         posixfs::testsupport::WriteBytes(d / "mine", "");
         chmod((d / "mine").c_str(), 0600);
         fs::create_symlink(d / "mine", f);
       }},
      {"readable by others",
       [](const TempDir&, const std::string& f) {
         posixfs::testsupport::WriteBytes(f, "");
         chmod(f.c_str(), 0644);
       }},
      {"a directory", [](const TempDir&, const std::string& f) { mkdir(f.c_str(), 0700); }},
      {"a pipe", [](const TempDir&, const std::string& f) { mkfifo(f.c_str(), 0600); }},
      {"another user's",
       [](const TempDir&, const std::string& f) {
         posixfs::testsupport::WriteBytes(f, "");
         chmod(f.c_str(), 0600);
         GiveAway(f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string runtime = dir / "runtime";
    mkdir(runtime.c_str(), 0700);
    posixos::FileGuard guard(":5", runtime, dir / "state");
    // Made once to learn which file name the guard uses, then closed so that no holder is left
    // when the file is replaced.
    const auto made = guard.CreateGuard("g");
    guard.CloseGuard(made.handle);
    const std::string file = runtime + "/" + Entries(runtime).at(0);
    fs::remove(file);
    c.replace(dir, file);
    EXPECT_EQ(guard.CreateGuard("g").handle, 0);
  }
}

TEST(FileGuard, NoPlaceForItIsNoGuard) {
  TempDir dir;
  // A plain file where the state directory belongs: no directory can be made below it, and the
  // empty runtime path offers no other place.
  posixfs::testsupport::WriteBytes(dir / "state", "");
  posixos::FileGuard guard(":5", "", dir / "state");
  EXPECT_EQ(guard.CreateGuard("g").handle, 0);
}

}  // namespace
