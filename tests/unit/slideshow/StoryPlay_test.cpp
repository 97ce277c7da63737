// A story of the user's own played by the saver: its title card and script at start, its photos
// decoded ahead of their markers, and what is left out (with a line in the user's log) when a
// photo or the story cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/Content.h"
#include "posix/FileTestSupport.h"
#include "settings/StoryChoice.h"
#include "slideshow/SlideshowTest.h"

namespace {
using Clock = std::chrono::steady_clock;
using posixfs::testsupport::TempDir;
using posixfs::testsupport::WriteBytes;

constexpr forms::TRgb kOne{200, 30, 40}, kTwo{20, 180, 60};
constexpr forms::TRgb kRingGold{240, 200, 96};

// Photos in plain colours by path; a path in `hanging` does not answer until the test ends (or a
// watchdog gives up), and any other path is refused.
class TestPhotos final : public platform::PhotoService {
 public:
  std::map<std::string, forms::TRgb> colours;
  std::set<std::string> hanging;

  platform::DecodedPhoto DecodePhoto(const std::string& path, int width, int height,
                                     platform::PhotoFit) override {
    std::unique_lock lock(mutex_);
    calls_.push_back(path + " " + std::to_string(width) + "x" + std::to_string(height));
    if (hanging.count(path)) changed_.wait_for(lock, std::chrono::seconds(20), [&] { return ending_; });
    platform::DecodedPhoto photo;
    photo.message = path + ": refused";
    if (const auto found = colours.find(path); found != colours.end()) {
      photo.status = platform::DecodedPhoto::Status::Ok;
      photo.message.clear();
      photo.bitmap = slideshow_test::Solid(width, height, found->second);
      photo.area = {0, 0, width, height};
    }
    return photo;
  }
  std::vector<std::string> Calls() {
    const std::lock_guard lock(mutex_);
    return calls_;
  }
  // Lets every hung decoding go.
  void Release() {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
  bool ending_ = false;
};

// Decoding threads are never joined, and one may start calling a test's fake just as the test
// ends: each test's fake is kept, reachable, until the process ends.
TestPhotos& KeptTestPhotos() {
  static auto* kept = new std::vector<std::unique_ptr<TestPhotos>>;
  return *kept->emplace_back(std::make_unique<TestPhotos>());
}

// Rows: 0 marker (the title card's copy), 1 opening, 2-9 clearing, 10 marker (photo 1),
// 11-12 its captions, 13-20 clearing, 21 marker (photo 2), 22 its caption, 23-30 clearing.
constexpr const char* kStory =
    "name: Biscuit\n"
    "tagline: This is your life\n"
    "[opening]\nHello.\n"
    "[photo] one.jpg\nOne.\nimage2\n"
    "[photo] two.jpg\nTwo.\n";
constexpr int kTicksToPhoto1 = 10, kTicksToPhoto2 = 20;

class StoryPlay : public slideshow_test::SlideshowTest {
 protected:
  StoryPlay() {
    os.photoDecoder = &photos;
    photos.colours = {{dir / "one.jpg", kOne}, {dir / "two.jpg", kTwo}};
  }
  // The story chosen as the user's own.
  std::string Choose(std::string_view text, const std::string& name = "story.txt") {
    const std::string path = dir / name;
    if (!text.empty()) WriteBytes(path, text);
    settings::SaveStoryChoice(os, path);
    return path;
  }
  void Ticks(slideshow::Tfmmain& main, int count) {
    for (int i = 0; i < count; ++i) main.AdvanceScript();
  }
  // Real time, with a deadline: the photo is decoded on a thread of its own.
  static bool WaitReady(slideshow::Tfmmain& main, std::size_t index) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!main.Pictures->Ready(index))
      if (Clock::now() > deadline) return false;
    return true;
  }
  static forms::TRgb Shown(slideshow::Tfmmain& main, int x = 320, int y = 240) {
    return main.imtobble->Bitmap().Pixel(x, y);
  }

  ~StoryPlay() override { photos.Release(); }

  TempDir dir;
  TestPhotos& photos = KeptTestPhotos();
};

TEST_F(StoryPlay, TheTitleCardAndTheStorysRowsComeFirstAndEachPhotoAtItsMarker) {
  Choose(kStory);
  auto& main = Create();
  ASSERT_TRUE(main.Pictures);
  ASSERT_TRUE(LetThePortraitIn(main));
  // The card: the gold ring above the round portrait (photo 1, the story names no other).
  EXPECT_EQ(Shown(main, 320, 33), kRingGold);
  EXPECT_EQ(Shown(main, 320, 116), kOne);
  EXPECT_EQ(Shown(main, 20, 20), (forms::TRgb{0, 0, 0}));
  EXPECT_TRUE(main.Image[13]->Bitmap().SameImage(main.imtobble->Bitmap()));
  ASSERT_EQ(main.lbtext->Items.size(), 31u);
  EXPECT_EQ(main.lbtext->Items[1], "Hello.");
  EXPECT_TRUE(os.logLines.empty());

  // Behind the card, the first photo and nothing else.
  app->ProcessMessages();
  ASSERT_TRUE(WaitReady(main, 0));
  const std::string one = dir / "one.jpg 640x480", two = dir / "two.jpg 640x480";
  EXPECT_EQ(photos.Calls(), (std::vector<std::string>{dir / "one.jpg 160x160", one}));

  Ticks(main, kTicksToPhoto1 - 1);
  EXPECT_EQ(Shown(main, 320, 33), kRingGold) << "the start skips the first change";
  main.AdvanceScript();
  EXPECT_EQ(Shown(main), kOne);
  EXPECT_EQ(main.l1->Caption(), "One.");
  ASSERT_TRUE(WaitReady(main, 1));
  EXPECT_EQ(photos.Calls().back(), two) << "the next photo, once this one is shown";
  main.AdvanceScript();
  EXPECT_EQ(main.l1->Caption(), "image2") << "a caption, not a marker";
  EXPECT_EQ(Shown(main), kOne);
  EXPECT_TRUE(main.Pictures->Ready(1)) << "photo 2 still waits for its own marker";
  const auto waited = main.Pictures->ReadyForMs(1);
  ASSERT_TRUE(waited.has_value());
  EXPECT_GE(*waited, 0);
  EXPECT_LT(*waited, 10'000) << "since it was decoded, not since the clock's start";

  Ticks(main, kTicksToPhoto2 - kTicksToPhoto1 - 1);
  EXPECT_EQ(Shown(main), kTwo);
  EXPECT_EQ(main.l1->Caption(), "Two.");
  // Each change the start did not skip is reported once, its photo ready before its marker.
  ASSERT_EQ(os.pictureChanges.size(), 2u);
  for (const auto& margin : os.pictureChanges) EXPECT_TRUE(margin.has_value() && *margin >= 0);
  ASSERT_TRUE(WaitReady(main, 0));
  EXPECT_EQ(photos.Calls(), (std::vector<std::string>{dir / "one.jpg 160x160", one, two, one}))
      << "round again: photo 1 comes next";
  EXPECT_TRUE(os.logLines.empty());
}

TEST_F(StoryPlay, ThePreviewPlaysTheStoryWithItsRowsWrappedToItsOwnWidth) {
  const std::string wave = "You barked at every wave, and every wave ran away from you. ";
  Choose("name: Biscuit\n[photo] one.jpg\n" + wave + wave + wave + "\n");
  const platform::WindowHandle host = os.AddWindow("Display Properties");
  auto& main = Create({"/p", std::to_string(host)});
  ASSERT_TRUE(main.Pictures);
  EXPECT_EQ(Shown(main, 320, 33), kRingGold);
  std::vector<std::string> text;
  for (std::size_t i = 0; i < main.lbtext->Items.size(); ++i)
    if (!main.ScriptMarkers[i] && !main.lbtext->Items[i].empty()) {
      text.push_back(main.lbtext->Items[i]);
      EXPECT_LE(os.Text().DrawnWidth(main.l1->Font(), text.back()), main.Width()) << text.back();
    }
  EXPECT_GT(text.size(), 2u) << "one caption, wrapped into the small preview";
}

TEST_F(StoryPlay, APhotoThatCannotBeDecodedIsSkippedWithOneLineInTheLog) {
  photos.colours.erase(dir / "two.jpg");
  Choose(kStory);
  auto& main = Create();
  ASSERT_TRUE(LetThePortraitIn(main));
  app->ProcessMessages();
  ASSERT_TRUE(WaitReady(main, 0));
  Ticks(main, kTicksToPhoto1);
  ASSERT_TRUE(WaitReady(main, 1));
  const int sleeps = os.sleeps;
  Ticks(main, kTicksToPhoto2 - kTicksToPhoto1);
  EXPECT_EQ(Shown(main), kOne) << "the picture on screen stays";
  EXPECT_EQ(os.sleeps, sleeps) << "no wipe";
  EXPECT_EQ(main.l1->Caption(), "Two.");
  ASSERT_EQ(os.logLines.size(), 1u);
  EXPECT_NE(os.logLines[0].find(dir / "two.jpg"), std::string::npos) << os.logLines[0];
}

TEST_F(StoryPlay, AHungPhotoDelaysNoMarkerNorTheExitAndTheNextPhotoStillComes) {
  photos.hanging = {dir / "one.jpg"};
  Choose("name: Biscuit\nportrait: two.jpg\n[photo] one.jpg\nOne.\n[photo] two.jpg\nTwo.\n");
  const auto start = Clock::now();
  auto& main = Create();
  ASSERT_TRUE(LetThePortraitIn(main));
  EXPECT_EQ(Shown(main, 320, 116), kTwo);
  // Rows: 0 marker (card copy), 1-8 clearing, 9 marker (photo 1), 10 "One.", 11-18 clearing,
  // 19 marker (photo 2), 20 "Two.". The timer ticks every 2 s.
  RunFor(9 * 2000 + 1);
  EXPECT_EQ(main.ScriptIndex, 11);
  EXPECT_EQ(main.l1->Caption(), "One.");
  EXPECT_EQ(Shown(main, 320, 33), kRingGold) << "no change for the photo that hangs";
  ASSERT_EQ(os.logLines.size(), 1u);
  EXPECT_NE(os.logLines[0].find(dir / "one.jpg"), std::string::npos) << os.logLines[0];
  ASSERT_TRUE(WaitReady(main, 1));
  Ticks(main, 9);
  EXPECT_EQ(Shown(main), kTwo);
  const auto calls = photos.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), dir / "one.jpg 640x480"), 1)
      << "the file that hangs is not opened again";

  os.At(os.nowMs + 1, [&] { main.KeyPress('x'); });
  RunFor(60000);
  EXPECT_TRUE(app->Terminated());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(StoryPlay, TheCardDoesNotWaitForItsPortraitAndGivesUpOnOneThatHangs) {
  photos.hanging = {dir / "two.jpg"};
  Choose("name: Biscuit\nportrait: two.jpg\n[photo] one.jpg\nOne.\n");
  const auto start = Clock::now();
  auto& main = Create();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(Shown(main, 320, 33), kRingGold) << "the card, with its ring empty";
  EXPECT_NE(Shown(main, 320, 116), kTwo);
  RunFor(4900);
  EXPECT_TRUE(os.logLines.empty());
  ASSERT_TRUE(main.PortraitLoad) << "still looking";
  RunFor(200);
  EXPECT_FALSE(main.PortraitLoad) << "given up";
  ASSERT_EQ(os.logLines.size(), 1u);
  EXPECT_EQ(os.logLines[0], dir / "two.jpg" +
                                ": the portrait was not ready in time; the title card is shown "
                                "without it");
  EXPECT_EQ(Shown(main, 320, 33), kRingGold);
}

TEST_F(StoryPlay, AStoryThatCannotBePlayedGivesWayToTheBuiltInOneWithOneLineInTheLog) {
  const struct {
    const char* name;
    std::string text;  // empty: no file is written
  } cases[] = {{"missing", ""}, {"with a problem", "name: Biscuit\n"}, {"hung", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    os.logLines.clear();
    const std::string path = Choose(c.text, std::string(c.name) + ".txt");
    const bool hung = std::string(c.name) == "hung";
    if (hung) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);  // opened, it never answers
    }
    const auto start = Clock::now();
    auto& main = Create();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(main.lbtext->Items, content::ScriptRows());
    EXPECT_TRUE(main.ScriptMarkers.empty());
    EXPECT_FALSE(main.Pictures);
    ASSERT_EQ(os.logLines.size(), 1u);
    EXPECT_EQ(os.logLines[0].rfind(path, 0), 0u) << os.logLines[0];
    // Let the reader that still waits on the file go.
    if (hung) ::close(::open(path.c_str(), O_WRONLY));
  }
}

}  // namespace
