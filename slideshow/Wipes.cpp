// The picture change: a random wipe to black, then a random wipe to the incoming picture. Each
// step copies a band of four lines straight through the bitmaps' rows, moves it by one line,
// repaints the band, pauses until 5 ms after the step before, and lets pending input through
// every fifth step. A picture larger than 640 x 480 (a story filling a large screen) takes as
// many steps as that one: its band is as much wider and moves as much further a step.
#include <algorithm>
#include <cstdint>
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
// The picture the pace is set for.
constexpr int kPacedWidth = 640, kPacedHeight = 480;
constexpr unsigned kStepPauseMs = 5;
constexpr int kStepsPerDispatch = 5;

// A band's lines, from `p` up to `end`.
struct Band {
  int p, end;
};

// Rows p to end of `s` into `d`, left to right. The stop flag is honoured before every pixel,
// so a stop leaves the band cut off exactly where it was seen.
void CopyRowBand(const forms::TBitmap& s, forms::TBitmap& d, Band band, const bool& abort) {
  const int p = band.p;
  const int width = std::min(s.Width(), d.Width());
  const int end = std::min({band.end, s.Height(), d.Height()});
  for (int y = p; y < end; ++y) {
    const std::uint8_t* from = s.ScanLine(y);
    std::uint8_t* to = d.ScanLine(y);
    for (int x = 0; x < width; ++x, from += 3, to += 3) {
      if (abort) return;
      std::memcpy(to, from, 3);
    }
  }
}

// Columns p to end of `s` into `d`, top to bottom, honouring the stop flag before every row.
void CopyColumnBand(const forms::TBitmap& s, forms::TBitmap& d, Band band, const bool& abort) {
  const int p = band.p;
  const int height = std::min(s.Height(), d.Height());
  const int end = std::min({band.end, s.Width(), d.Width()});
  if (end <= p) return;
  const std::size_t bytes = 3 * static_cast<std::size_t>(end - p);
  for (int y = 0; y < height; ++y) {
    if (abort) return;
    // A whole band is a copy of known size, which the compiler makes a few moves.
    if (bytes == 3 * kBand)
      std::memcpy(d.ScanLine(y) + 3 * p, s.ScanLine(y) + 3 * p, 3 * kBand);
    else
      std::memcpy(d.ScanLine(y) + 3 * p, s.ScanLine(y) + 3 * p, bytes);
  }
}

// The lines of the band that both bitmaps hold: what a step can have changed on screen.
forms::TRect BandArea(const forms::TBitmap& s, const forms::TBitmap& d, Lines lines, Band band) {
  const int p = band.p;
  if (lines == Lines::Rows) {
    const int end = std::min({band.end, s.Height(), d.Height()});
    return forms::TRect{0, p, d.Width(), std::max(end - p, 0)};
  }
  const int end = std::min({band.end, s.Width(), d.Width()});
  return forms::TRect{p, 0, std::max(end - p, 0), d.Height()};
}

// One wipe of `source` into `destination`; `abort` is read at the start of every step and
// during the band copy.
void RunWipe(forms::TImage* source, forms::TImage* destination, Lines lines,
             Direction direction, const bool& abort) {
  forms::TBitmap& d = destination->Bitmap();
  d.SetPixelFormat(forms::TPixelFormat::pf24bit);
  forms::TBitmap& s = source->Bitmap();
  s.SetPixelFormat(forms::TPixelFormat::pf24bit);
  if (d.Height() <= 0 || s.Height() <= 0) return;

  const int n = lines == Lines::Rows ? s.Height() : s.Width();
  // Steps are counted on the paced picture's lines and each mapped onto this picture's.
  const int paced = std::min(n, lines == Lines::Rows ? kPacedHeight : kPacedWidth);
  const auto onPicture = [n, paced](int line) {
    return static_cast<int>(std::int64_t{line} * n / paced);
  };
  const int last = kBand * ((paced - 1) / kBand);
  int pump = 0;
  auto& windows = platform::Services().Windows();
  // Every step is due a pause after the one before, counted from the wipe's start: a pause that
  // oversleeps, or a slow dispatch, shortens the pauses after it instead of adding up.
  const std::int64_t start = windows.MonotonicMicroseconds();
  for (int step = 0; step <= last; ++step) {
    if (abort) return;
    const int p = direction == Direction::Forward ? step : last - step;
    const Band band{onPicture(p), onPicture(p + kBand)};
    if (lines == Lines::Rows)
      CopyRowBand(s, d, band, abort);
    else
      CopyColumnBand(s, d, band, abort);
    destination->RefreshPictureRect(BandArea(s, d, lines, band));
    const std::int64_t due = start + (step + 1) * std::int64_t{kStepPauseMs} * 1000;
    // Whole milliseconds, rounded up: never shorter than what remains to the due time.
    const std::int64_t remaining = due - windows.MonotonicMicroseconds();
    if (remaining > 0) windows.Sleep(static_cast<unsigned>((remaining + 999) / 1000));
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
  TitleCardOnScreen = false;
  // Drawn at its own size: a smaller picture leaves the rest of the scratch bitmap as it was.
  if (picture->Picture) picture->Picture->DrawOnto(imtemp->Bitmap());
  AbortRequested = false;
  tmSpeed->SetEnabled(false);
  auto wipe = [this](forms::TImage* source) {
    switch (TransitionKind) {
      case 1: WipeTopDown(source, imtobble); break;
      case 2: WipeLeftRight(source, imtobble); break;
      default: WipeBottomUp(source, imtobble); break;
    }
  };
  TransitionKind = Random(3) + 1;
  wipe(imblack);
  TransitionKind = Random(3) + 1;
  // The first picture always enters from the top, though its draw is made like any other.
  if (picture == Image[0]) TransitionKind = 1;
  wipe(imtemp);
  tmSpeed->SetEnabled(true);
}

}  // namespace slideshow
