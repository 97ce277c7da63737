// The built-in story as it plays: which picture is up at each page, and what the captions show.
#include <gtest/gtest.h>

#include <array>

#include "content/Content.h"
#include "forms/BmpFile.h"
#include "forms/JpegImage.h"
#include "host/Program.h"
#include "slideshow/MainForm.h"
#include "slideshow/Random.h"
#include "support/HeadlessTest.h"

namespace {

forms::TBitmap Decoded(int page) {
  forms::TBitmap canvas(640, 480);
  const content::Blob blob = page == 0 ? content::TitleCard() : content::Page(page);
  if (page == 0 || !content::PageIsJpeg(page)) return *forms::ReadBmp(blob.Bytes());
  forms::TJpegImage(blob.Bytes()).DrawOnto(canvas);
  return canvas;
}

class Story : public testing_support::HeadlessTest {
 protected:
  Story() {
    slideshow::SetRandomSource([](int) { return 2; });  // every wipe bottom-up unless forced
    os.arguments = {"/s"};
    os.screenWidth = 1280;
    os.screenHeight = 1024;
    os.loopDeadlineMs = 0;
    host::RunProgram(app);
    main = static_cast<slideshow::Tfmmain*>(app.Forms().at(0).get());
  }
  ~Story() override { slideshow::SetRandomSource(nullptr); }

  // One tick; returns the row it started reading.
  int Tick() {
    ++ticks;
    const int row = main->ScriptIndex >= static_cast<int>(main->lbtext->Items.size())
                        ? 0
                        : main->ScriptIndex;
    main->tmSpeedTimer(main->tmSpeed);
    return row;
  }
  bool Shows(int page) { return main->imtobble->Bitmap().SameImage(Decoded(page)); }
  bool StackEmpty() {
    for (auto* l : {main->l1, main->l2, main->l3, main->l4, main->l5, main->l6, main->l7, main->l8})
      if (!l->Caption().empty()) return false;
    return true;
  }

  forms::TApplication app;
  slideshow::Tfmmain* main = nullptr;
  int ticks = 0;
};

TEST_F(Story, TitleCardStaysThroughPageOneAndTheFirstChangeLeadsToPictureTwo) {
  EXPECT_EQ(Tick(), 0);  // "image1": skipped once, its first caption shown at once
  EXPECT_EQ(main->l1->Caption(), "Tobble Quarrow, this is your life.");
  while (main->ScriptIndex < 14) {
    Tick();
    EXPECT_TRUE(Shows(0));
  }
  EXPECT_TRUE(StackEmpty());
  const int sleepsBefore = os.sleeps;
  EXPECT_EQ(Tick(), 14);  // "image2"
  EXPECT_EQ(os.sleeps - sleepsBefore, 2 * 477);
  EXPECT_TRUE(Shows(2));
  EXPECT_FALSE(main->l1->Caption().empty());
}

TEST_F(Story, NoteBlockChangesNoPicturePageFourteenKeepsAnEmptyStackAndPageOneReturns) {
  while (main->ScriptIndex != 233) Tick();
  ASSERT_TRUE(Shows(13));
  const int sleepsBefore = os.sleeps;
  while (main->ScriptIndex < 245) Tick();
  EXPECT_EQ(os.sleeps, sleepsBefore);  // the note block is shown over picture 13
  EXPECT_TRUE(Shows(13));
  EXPECT_TRUE(StackEmpty());

  EXPECT_EQ(Tick(), 245);  // "image14" and its first empty row
  EXPECT_TRUE(Shows(14));
  while (main->ScriptIndex < 260) {
    Tick();
    EXPECT_TRUE(StackEmpty());
  }
  EXPECT_EQ(ticks, 246);  // one pass: 260 rows, 14 of them markers shown with their next row
  EXPECT_EQ(Tick(), 0);  // the second pass: "image1" now changes the picture, top-down
  EXPECT_EQ(main->TransitionKind, 1);
  EXPECT_TRUE(Shows(1));
  EXPECT_EQ(main->l1->Caption(), "Tobble Quarrow, this is your life.");
}

}  // namespace
