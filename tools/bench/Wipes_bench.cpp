// The wipes' copy work on 640 x 480 without their pauses: the headless platform's Sleep only
// moves its virtual clock and its repaint only records the band, so what is timed is the copy
// through the rows plus the step's bookkeeping. Each figure is also printed as a share of the
// pauses the same wipe makes on screen (5 ms a step).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "platform/headless/Headless.h"
#include "slideshow/MainForm.h"

namespace {

constexpr double kPauseSeconds = 0.005;
constexpr int kRowSteps = 477, kColumnSteps = 637;

enum Kind { kTopDown = 1, kLeftRight = 2, kBottomUp = 3 };

forms::TBitmap Pattern(int width, int height) {
  forms::TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, forms::TRgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                        static_cast<std::uint8_t>(x ^ y)});
  return bitmap;
}

// The saver form in full-screen mode on the headless platform, its timer stopped so that no
// tick comes in through the wipes' message dispatch.
class Saver {
 public:
  Saver() : os_(std::vector<std::string>{"/s"}) {
    platform::Install(&os_);
    app_ = std::make_unique<forms::TApplication>();
    app_->CreateForm(form_);
    form_->tmSpeed->SetEnabled(false);
  }
  ~Saver() {
    app_.reset();
    platform::Install(nullptr);
  }
  slideshow::Tfmmain& Form() { return *form_; }
  headless::HeadlessPlatform& Os() { return os_; }

  // A source picture for the wipe; the displayed picture stays 640 x 480.
  forms::TImage* Source(int width, int height) {
    form_->imtemp->Picture = std::make_shared<forms::TBitmapGraphic>(Pattern(width, height));
    return form_->imtemp;
  }

  void Wipe(Kind kind, forms::TImage* source) {
    switch (kind) {
      case kTopDown: form_->WipeTopDown(source, form_->imtobble); break;
      case kLeftRight: form_->WipeLeftRight(source, form_->imtobble); break;
      case kBottomUp: form_->WipeBottomUp(source, form_->imtobble); break;
    }
  }

 private:
  headless::HeadlessPlatform os_;
  std::unique_ptr<forms::TApplication> app_;
  slideshow::Tfmmain* form_ = nullptr;
};

// Times `body` per iteration and reports the mean as a percentage of `floorSeconds`.
template <class Body>
void TimeAgainstFloor(benchmark::State& state, Saver& saver, double floorSeconds, Body body) {
  using Clock = std::chrono::steady_clock;
  Clock::duration spent{};
  for (auto _ : state) {
    const auto start = Clock::now();
    body();
    spent += Clock::now() - start;
    if (saver.Os().paints.size() > 4096) {  // the recorded repaints would otherwise pile up
      state.PauseTiming();
      saver.Os().paints.clear();
      state.ResumeTiming();
    }
  }
  const double mean = std::chrono::duration<double>(spent).count() /
                      static_cast<double>(state.iterations());
  state.counters["floor_s"] = floorSeconds;
  state.counters["of_floor_%"] = 100.0 * mean / floorSeconds;
}

// One step: a band of four rows of 640 pixels, or of four columns of 480 rows, with its
// repaint and count. A source of four lines makes a wipe of exactly one step.
void BM_WipeStep(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  Saver saver;
  forms::TImage* source = kind == kLeftRight ? saver.Source(4, 480) : saver.Source(640, 4);
  TimeAgainstFloor(state, saver, kPauseSeconds, [&] { saver.Wipe(kind, source); });
  state.SetLabel(kind == kLeftRight ? "columns" : "rows");
}
BENCHMARK(BM_WipeStep)->Arg(kTopDown)->Arg(kLeftRight);

// A whole wipe of 640 x 480, with its message dispatch every fifth step.
void BM_Wipe(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  Saver saver;
  forms::TImage* source = saver.Source(640, 480);
  const int steps = kind == kLeftRight ? kColumnSteps : kRowSteps;
  TimeAgainstFloor(state, saver, steps * kPauseSeconds, [&] { saver.Wipe(kind, source); });
  state.SetLabel(kind == kTopDown ? "top-down" : kind == kLeftRight ? "left-right" : "bottom-up");
}
BENCHMARK(BM_Wipe)->Arg(kTopDown)->Arg(kLeftRight)->Arg(kBottomUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
