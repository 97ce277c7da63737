// A story of the user's own, played by the same script walk and wipes as the built-in one. It is
// read apart from the window's thread and waited for only briefly, its photos are decoded ahead
// of their markers, and whatever of it cannot be read is left out with a line in the user's log:
// the screen never goes black or freezes for a file that is gone or hangs.
#include <chrono>

#include "forms/Graphic.h"
#include "host/CommandLine.h"
#include "platform/Platform.h"
#include "settings/StoryChoice.h"
#include "slideshow/Gift.h"
#include "slideshow/MainForm.h"
#include "story/StoryLoad.h"
#include "story/StoryScript.h"
#include "story/TitleCard.h"

namespace slideshow {

namespace {
// Long enough for a story on a disk of this machine; short enough that a network folder that
// hangs holds the first frame back no more than a blink.
constexpr std::chrono::milliseconds kStoryWait{250};

std::shared_ptr<forms::TGraphic> Picture(forms::TBitmap bitmap) {
  return std::make_shared<forms::TBitmapGraphic>(std::move(bitmap));
}

// The square the title card's round picture is cut from, or nullptr (with a line in the log)
// when the portrait did not come.
const forms::TBitmap* Portrait(const story::LoadedStory& loaded) {
  auto& os = platform::Services();
  if (!loaded.portrait) {
    os.LogLine(loaded.story->Portrait().path +
               ": the portrait was not ready in time; the title card is shown without it");
    return nullptr;
  }
  if (loaded.portrait->status != platform::DecodedPhoto::Status::Ok) {
    os.LogLine(loaded.portrait->message + "; the title card is shown without the portrait");
    return nullptr;
  }
  return &loaded.portrait->bitmap;
}
}  // namespace

void Tfmmain::PlayChosenStory() {
  auto& os = platform::Services();
  const std::string path =
      settings::DecideStory(os.Registry(), host::CommandLineSwitches().story).value;
  if (!path.empty()) {
    const story::LoadedStory loaded = story::StoryLoad(path, os.Photos()).Wait(kStoryWait);
    if (loaded.story) return PlayStory(loaded, os.Photos());
    os.LogLine(loaded.problem + "; the built-in story plays instead");
  }
  if (!HasGift()) return;
  // The story make pet built in, played as a chosen one is; the Tobble story stands behind it.
  const story::LoadedStory gift = story::StoryLoad(kGiftStoryPath, ReadGift, GiftPhotos()).Wait(kStoryWait);
  if (gift.story) return PlayStory(gift, GiftPhotos());
  os.LogLine(gift.problem + "; the Tobble story plays instead");
}

void Tfmmain::PlayStory(const story::LoadedStory& loaded, platform::PhotoService& photos) {
  auto& os = platform::Services();
  const story::Story& chosen = *loaded.story;
  FillTheScreen();

  const story::StoryScript script =
      story::ScriptOf(chosen, Width(), [&os, font = l1->Font()](const std::string& row) {
        return os.Text().DrawnWidth(font, row);
      });
  lbtext->Items = script.rows;
  ScriptMarkers = script.markers;

  // The built-in pages are never shown now: a page holds a picture only while it is shown.
  for (forms::TImage* page : Image) page->Picture.reset();
  forms::TBitmap card = story::TitleCard(chosen, Portrait(loaded), os.Text(), PictureWidth, PictureHeight);
  imtobble->Picture = Picture(card);
  TitleCopyPage = story::TitleCopyPage(chosen).value_or(0);
  if (TitleCopyPage) Image[TitleCopyPage - 1]->Picture = Picture(std::move(card));

  Pictures = std::make_unique<story::PictureSource>(chosen.photos, PictureWidth, PictureHeight,
                                                    photos);
  // The title card goes to the screen first; the first photo is decoded behind it.
  os.Windows().PostTask([this] { Pictures->Prepare(0); });
}

void Tfmmain::ShowPage(int page) {
  if (!Pictures || page == TitleCopyPage) {
    ShowPicture(Image[page - 1]);
    if (Pictures) Pictures->Prepare(0);
    return;
  }
  // The change the start skips leaves the photo decoded for its own marker.
  if (SkipNextPicture) {
    SkipNextPicture = false;
    return;
  }
  ShowStoryPhoto(static_cast<std::size_t>(page - 1));
}

void Tfmmain::ShowStoryPhoto(std::size_t index) {
  platform::Services().PictureChangeTiming(Pictures->ReadyForMs(index));
  platform::DecodedPhoto photo = Pictures->Take(index);
  if (photo.status == platform::DecodedPhoto::Status::Ok) {
    Image[index]->Picture = Picture(std::move(photo.bitmap));
    ShowPicture(Image[index]);
    Image[index]->Picture.reset();
  } else {
    // The picture on screen stays, and the captions go on under it.
    platform::Services().LogLine(photo.message + "; the photo is skipped");
  }
  Pictures->Prepare((index + 1) % Pictures->Count());
}

}  // namespace slideshow
