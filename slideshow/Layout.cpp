// Where the picture goes in each mode, and whether the slideshow runs.
#include <algorithm>

#include "slideshow/MainForm.h"

namespace slideshow {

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
  const int pictureWidth = large ? 640 : 320;
  const int pictureHeight = large ? 480 : 240;
  imtobble->SetWidth(pictureWidth);
  imtobble->SetHeight(pictureHeight);
  imtobble->SetLeft(w / 2 - pictureWidth / 2);
  // The caption stack follows the bottom edge, so l8's top is where the picture's band ends.
  imtobble->SetTop(std::max(l8->Top() / 2 - pictureHeight / 2, 0));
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
}

}  // namespace slideshow
