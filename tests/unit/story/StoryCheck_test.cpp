/*
 * Compares the problems that story::CheckStory returns for a story file with the expected
 * messages. The tests put real photo files, and where needed a folder or a pipe, into a temporary
 * folder, then check a story.txt beside them with a fake decoder. What is on disk decides whether
 * a photo is missing or not a file, while the fake alone decides whether its content is good. The
 * fake also records its calls, which shows what was decoded, in what order and how often.
 */
#include "story/StoryCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "posix/FileTestSupport.h"

namespace {
using Status = platform::DecodedPhoto::Status;
using posixfs::testsupport::TempDir;
using posixfs::testsupport::WriteBytes;

// Answers each photo file by its name; a name not listed decodes. Records what it was asked.
class FakePhotos final : public platform::PhotoService {
 public:
  // Keyed by file name without its folder, so two files of the same name in different folders
  // would share one answer.
  std::map<std::string, Status> statuses;
  std::vector<std::string> asked;
  // The largest width and height asked for, kept apart, so they may come from different calls.
  // Both stay 0 if nothing is decoded.
  int widest = 0, tallest = 0;

  platform::DecodedPhoto DecodePhoto(const std::string& path, int width, int height,
                                     platform::PhotoFit) override {
    const std::string name = std::filesystem::path(path).filename().string();
    asked.push_back(name);
    widest = std::max(widest, width);
    tallest = std::max(tallest, height);
    platform::DecodedPhoto photo;
    const auto found = statuses.find(name);
    photo.status = found == statuses.end() ? Status::Ok : found->second;
    return photo;
  }
};

class StoryCheck : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    WriteBytes(story, text);
    return story;
  }
  TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in the order of
  // declaration.
  const std::string story = dir / "story.txt";
  FakePhotos photos;
};

TEST_F(StoryCheck, AGoodStoryHasNoProblemsAndEachPhotoIsDecodedOnceAndSmall) {
  // One byte is enough, since the fake never reads the content; the file only has to exist.
  WriteBytes(dir / "a.jpg", "x");
  WriteBytes(dir / "b.png", "x");
  Write("name: Pip\nportrait: a.jpg\n[photo] a.jpg\nHi.\n[photo fill] b.png\n");
  EXPECT_EQ(story::CheckStory(story, photos), std::vector<std::string>{});
  // The portrait and the first photo both name a.jpg, yet it is asked for once.
  EXPECT_EQ(photos.asked, (std::vector<std::string>{"a.jpg", "b.png"}));
  EXPECT_LE(photos.widest, 64);
  EXPECT_LE(photos.tallest, 48);
}

TEST_F(StoryCheck, EveryBadPhotoIsReportedOnItsLinesWithWhatToDo) {
  std::filesystem::create_directory(dir / "folder.jpg");
  ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
  for (const char* name : {"ok.jpg", "notes.jpg", "huge.jpg", "cut.jpg"}) WriteBytes(dir / name, "x");
  photos.statuses = {{"notes.jpg", Status::NotAPicture}, {"huge.jpg", Status::TooLarge},
                     {"cut.jpg", Status::Damaged}};
  Write("name: Pip\nportrait: cut.jpg\n[photo] ok.jpg\n[photo] gone.jpg\n[photo] folder.jpg\n"
        "[photo] notes.jpg\n[photo] huge.jpg\n[photo] cut.jpg\n[photo] pipe.jpg\n");
  const std::string at = story + ":";
  EXPECT_EQ(story::CheckStory(story, photos),
            (std::vector<std::string>{
                at + "2: the photo \"cut.jpg\" is damaged or cut short; export it again",
                at + "4: the photo \"gone.jpg\" was not found (looked for " + dir / "gone.jpg" +
                    "); paths are relative to the story's folder",
                at + "5: the photo \"folder.jpg\" is a folder; name a photo file",
                at + "6: the photo \"notes.jpg\" is not in a format the imaging library reads; "
                     "save it as JPEG or PNG",
                at + "7: the photo \"huge.jpg\" is far too large to be a photo; save a smaller copy",
                at + "8: the photo \"cut.jpg\" is damaged or cut short; export it again",
                at + "9: the photo \"pipe.jpg\" is not a file (a pipe or a device); name a photo "
                     "file",
            }));
  // Only files are decoded (a pipe could keep the dialog waiting), and each of them once.
  EXPECT_EQ(photos.asked, (std::vector<std::string>{"cut.jpg", "ok.jpg", "notes.jpg", "huge.jpg"}));
}

TEST_F(StoryCheck, AStoryTheReaderRefusesGivesItsOneProblemAndNoPhotoIsDecoded) {
  Write("name: Pip\n[foto] a.jpg\n");
  const auto problems = story::CheckStory(story, photos);
  ASSERT_EQ(problems.size(), 1u);
  // rfind with position 0 matches only at the start, so the message may go on after this prefix.
  EXPECT_EQ(problems[0].rfind(story + ":2: the heading [foto] a.jpg is not understood", 0), 0u)
      << problems[0];
  EXPECT_TRUE(photos.asked.empty());
  EXPECT_EQ(story::CheckStory(dir / "nothing.txt", photos),
            std::vector<std::string>{dir / "nothing.txt" + ": there is no story file here"});
}

}  // namespace
