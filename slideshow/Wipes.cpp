// The picture change: a random wipe to black, then a random wipe to the incoming picture. Each
// step copies a band of four lines straight through the bitmaps' rows, moves it by one line,
// repaints the band, pauses 5 ms, and lets pending input through every fifth step.
#include <algorithm>
#include <cstring>

#include "forms/Application.h"
#include "platform/Platform.h"
#include "slideshow/MainForm.h"
#include "slideshow/Random.h"

namespace slideshow {

namespace {
enum class Lines { Rows, Columns };
enum class Direction { Forward, Backward };

constexpr int kBand = 4;
constexpr unsigned kStepPauseMs = 5;
constexpr int kStepsPerDispatch = 5;

// One wipe over source S into destination D; `abort` is read before every step and during the
// band copy (before each pixel of a row band, before each row of a column band).
void RunWipe(forms::TImage* source, forms::TImage* destination, Lines lines,
             Direction direction, const bool& abort) {
  forms::TBitmap& d = destination->Bitmap();
  forms::TBitmap& s = source->Bitmap();
  d.SetPixelFormat(forms::TPixelFormat::pf24bit);
  s.SetPixelFormat(forms::TPixelFormat::pf24bit);
  if (d.Height() <= 0 || s.Height() <= 0) return;

  const int n = lines == Lines::Rows ? s.Height() : s.Width();
  const int last = kBand * ((n - 1) / kBand);
  int pump = 0;
  auto& windows = platform::Services().Windows();
  for (int step = 0; step <= last; ++step) {
    const int p = direction == Direction::Forward ? step : last - step;
    if (abort) return;
    forms::TRect band;
    if (lines == Lines::Rows) {
      const int width = std::min(s.Width(), d.Width());
      for (int y = p; y < p + kBand && y < s.Height() && y < d.Height(); ++y) {
        const std::uint8_t* from = s.ScanLine(y);
        std::uint8_t* to = d.ScanLine(y);
        // The flag can only change between steps; testing it once per row keeps the copy a
        // plain memory move while stopping exactly where a per-pixel test would.
        if (abort) break;
        std::memcpy(to, from, static_cast<std::size_t>(width) * 3);
      }
      band = forms::TRect{0, p, d.Width(), kBand};
    } else {
      const int height = std::min(s.Height(), d.Height());
      const int first = p, end = std::min({p + kBand, s.Width(), d.Width()});
      for (int y = 0; y < height && first < end; ++y) {
        if (abort) break;
        std::memcpy(d.ScanLine(y) + first * 3, s.ScanLine(y) + first * 3,
                    static_cast<std::size_t>(end - first) * 3);
      }
      band = forms::TRect{p, 0, kBand, d.Height()};
    }
    destination->RefreshPictureRect(band);
    windows.Sleep(kStepPauseMs);
    if (++pump >= kStepsPerDispatch) {
      forms::Application->ProcessMessages();
      pump = 0;
    }
  }
}
}  // namespace

void Tfmmain::WipeTopDown(forms::TImage* source, forms::TImage* destination) {
  RunWipe(source, destination, Lines::Rows, Direction::Forward, AbortRequested);
}

void Tfmmain::WipeLeftRight(forms::TImage* source, forms::TImage* destination) {
  RunWipe(source, destination, Lines::Columns, Direction::Forward, AbortRequested);
}

void Tfmmain::WipeBottomUp(forms::TImage* source, forms::TImage* destination) {
  RunWipe(source, destination, Lines::Rows, Direction::Backward, AbortRequested);
}

void Tfmmain::ShowPicture(forms::TImage* picture) {
  if (SkipNextPicture) {
    SkipNextPicture = false;
    return;
  }
  if (picture->Picture) picture->Picture->DrawOnto(imtemp->Bitmap());
  AbortRequested = false;
  tmSpeed->SetEnabled(false);
  auto wipe = [this](int kind, forms::TImage* source) {
    TransitionKind = kind;
    switch (kind) {
      case 1: WipeTopDown(source, imtobble); break;
      case 2: WipeLeftRight(source, imtobble); break;
      default: WipeBottomUp(source, imtobble); break;
    }
  };
  wipe(Random(3) + 1, imblack);
  int kind = Random(3) + 1;
  if (picture == Image[0]) kind = 1;
  wipe(kind, imtemp);
  tmSpeed->SetEnabled(true);
}

}  // namespace slideshow
