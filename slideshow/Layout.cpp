// Where the picture goes in each mode, and whether the slideshow runs.
#include <algorithm>

#include "platform/Platform.h"
#include "settings/FillScreen.h"
#include "slideshow/MainForm.h"

namespace slideshow {

namespace {
// The screen height the caption rows are designed for.
constexpr int kRowsDesignHeight = 1024;
}  // namespace

void Tfmmain::ScreenSaver1MainSaverActive(forms::TComponent*) {
  SkipNextPicture = true;
  PlaceFullScreenPicture();
  PlayChosenStory();
  tmSpeed->SetEnabled(true);
}

void Tfmmain::FormResize(forms::TComponent*) {
  if (WindowState() == forms::TWindowState::wsMaximized) PlaceFullScreenPicture();
}

void Tfmmain::PlaceFullScreenPicture() {
  const int w = Width(), h = Height();
  const bool large = w > 1024 && h > 768;
  // A filling picture keeps the size its photos are decoded at, centred as any other.
  const int pictureWidth = Filling ? PictureWidth : large ? 640 : 320;
  const int pictureHeight = Filling ? PictureHeight : large ? 480 : 240;
  imtobble->SetWidth(pictureWidth);
  imtobble->SetHeight(pictureHeight);
  imtobble->SetLeft(w / 2 - pictureWidth / 2);
  // The caption stack follows the bottom edge, so l8's top is where the picture's band ends.
  imtobble->SetTop(std::max(l8->Top() / 2 - pictureHeight / 2, 0));
}

void Tfmmain::FillTheScreen() {
  if (WindowState() != forms::TWindowState::wsMaximized || Filling ||
      !settings::DecideFill(platform::Services().Registry()).value)
    return;
  // The rows grow by the screen's height over 1024, never shrink.
  const int h = Height();
  const auto grown = [h](int size) { return h > kRowsDesignHeight ? size * h / kRowsDesignHeight : size; };
  for (forms::TLabel* row : {Label1, l1, l2, l3, l4, l5, l6, l7, l8}) {
    forms::TFont font = row->Font();
    font.Height = grown(font.Height);
    row->SetFont(font);
    row->SetHeight(grown(row->Height()));
  }
  Filling = true;
  PictureWidth = Width();
  PictureHeight = std::max(l8->Top(), 1);
  PlaceFullScreenPicture();
  // The wipes' black and scratch pictures at the picture's size: a wipe covers the whole of it.
  imblack->Picture = std::make_shared<forms::TBitmapGraphic>(
      forms::TBitmap(PictureWidth, PictureHeight, forms::TPixelFormat::pf1bit));
  imtemp->Picture =
      std::make_shared<forms::TBitmapGraphic>(forms::TBitmap(PictureWidth, PictureHeight));
}

void Tfmmain::ScreenSaver1PreviewActive(forms::TComponent*) {
  SkipNextPicture = true;
  imtobble->SetTop(5);
  imtobble->SetLeft(Width() / 2 - imtobble->Width() / 2);
  PlayChosenStory();
  tmSpeed->SetEnabled(true);
}

void Tfmmain::ScreenSaver1ConfigBoxActive(forms::TComponent*) {
  tmSpeed->SetEnabled(false);
  // Only the setup panel shows the story choice: the saver never decodes photos to check them.
  ShowStoredStory();
  ShowStoredFill();
}

}  // namespace slideshow
