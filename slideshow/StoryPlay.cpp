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

// How often the title card looks for its portrait, and for how long: a portrait that has not
// come by then (a file that hangs) is given up on, and the card stays without it. The first
// photo is decoded once the portrait is in, so that two large photos are not held at once
// (Windows' imaging component holds a whole frame while it scales it), or after a second of
// waiting for it, in time for its marker.
constexpr unsigned kPortraitLookMs = 10;
constexpr int kPortraitLooks = 5000 / kPortraitLookMs;
constexpr int kFirstPhotoAfterLooks = 1000 / kPortraitLookMs;

// The square the title card's round picture is cut from, or nullptr (with a line in the log)
// when the portrait was refused.
const forms::TBitmap* Portrait(const platform::DecodedPhoto& portrait) {
  if (portrait.status == platform::DecodedPhoto::Status::Ok) return &portrait.bitmap;
  platform::Services().LogLine(portrait.message + "; the title card is shown without the portrait");
  return nullptr;
}
}  // namespace

void Tfmmain::PlayChosenStory() {
  auto& os = platform::Services();
  const std::string path =
      settings::DecideStory(os.Registry(), host::CommandLineSwitches().story).value;
  if (!path.empty()) {
    auto load = std::make_unique<story::StoryLoad>(path, os.Photos());
    const story::LoadedStory loaded = load->Wait(kStoryWait);
    if (loaded.story) return PlayStory(std::move(load), loaded, os.Photos());
    os.LogLine(loaded.problem + "; the built-in story plays instead");
  }
  if (!HasGift()) return;
  // The story make pet built in, played as a chosen one is; the Tobble story stands behind it.
  auto load = std::make_unique<story::StoryLoad>(kGiftStoryPath, ReadGift, GiftPhotos());
  const story::LoadedStory gift = load->Wait(kStoryWait);
  if (gift.story) return PlayStory(std::move(load), gift, GiftPhotos());
  os.LogLine(gift.problem + "; the Tobble story plays instead");
}

void Tfmmain::PlayStory(std::unique_ptr<story::StoryLoad> load, const story::LoadedStory& loaded,
                        platform::PhotoService& photos) {
  auto& os = platform::Services();
  const story::Story& chosen = PlayingStory.emplace(*loaded.story);
  FillTheScreen();

  const story::StoryScript script =
      story::ScriptOf(chosen, Width(), [&os, font = l1->Font()](const std::string& row) {
        return os.Text().DrawnWidth(font, row);
      });
  lbtext->Items = script.rows;
  ScriptMarkers = script.markers;

  // The built-in pages are never shown now: a page holds a picture only while it is shown.
  for (forms::TImage* page : Image) page->Picture.reset();
  TitleCopyPage = story::TitleCopyPage(chosen).value_or(0);
  TitleCardOnScreen = true;
  // The card goes to the screen with the portrait if it is there already, and else without it
  // until it comes: decoding a large photo takes longer than the first frame should.
  DrawTitleCard(loaded.portrait ? Portrait(*loaded.portrait) : nullptr, false);
  if (!loaded.portrait) {
    PortraitLoad = std::move(load);
    tmPortrait = new forms::TTimer(this);
    tmPortrait->Name = "tmPortrait";
    tmPortrait->SetInterval(kPortraitLookMs);
    tmPortrait->OnTimer = [this](forms::TTimer* s) { tmPortraitTimer(s); };
  }

  Pictures = std::make_unique<story::PictureSource>(chosen.photos, PictureWidth, PictureHeight,
                                                    photos);
  // The title card goes to the screen first; the first photo is decoded behind it.
  if (!PortraitLoad) os.Windows().PostTask([this] { Pictures->Prepare(0); });
}

void Tfmmain::DrawTitleCard(const forms::TBitmap* portrait, bool repaint) {
  forms::TBitmap card = story::TitleCard(*PlayingStory, portrait, platform::Services().Text(),
                                         PictureWidth, PictureHeight);
  if (TitleCopyPage) Image[TitleCopyPage - 1]->Picture = Picture(card);
  if (!TitleCardOnScreen) return;
  imtobble->Picture = Picture(std::move(card));
  if (repaint) imtobble->RefreshPictureRect({0, 0, PictureWidth, PictureHeight});
}

void Tfmmain::tmPortraitTimer(forms::TComponent*) {
  std::optional<platform::DecodedPhoto> portrait = PortraitLoad->TakePortrait();
  if (portrait || ++PortraitLooks == kFirstPhotoAfterLooks) Pictures->Prepare(0);
  if (portrait) {
    if (const forms::TBitmap* square = Portrait(*portrait)) DrawTitleCard(square, true);
  } else if (PortraitLooks < kPortraitLooks) {
    return;
  } else {
    platform::Services().LogLine(PlayingStory->Portrait().path +
                                 ": the portrait was not ready in time; the title card is shown "
                                 "without it");
  }
  tmPortrait->SetEnabled(false);
  PortraitLoad.reset();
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
