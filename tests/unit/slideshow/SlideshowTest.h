#pragma once
// The saver form created as the program creates it, on the headless platform, with the wipes'
// random numbers scripted and small pictures at hand.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "forms/Bitmap.h"
#include "slideshow/MainForm.h"
#include "slideshow/Random.h"
#include "support/HeadlessTest.h"

namespace slideshow_test {

// A 24-bit picture whose every pixel differs from its neighbours and from other seeds' pictures.
inline forms::TBitmap Pattern(int width, int height, int seed) {
  forms::TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y,
                      forms::TRgb{static_cast<std::uint8_t>(x * 7 + seed * 31 + 1),
                                  static_cast<std::uint8_t>(y * 13 + seed * 17 + 1),
                                  static_cast<std::uint8_t>(x + y + seed * 5 + 1)});
  return bitmap;
}

inline forms::TBitmap Solid(int width, int height, forms::TRgb colour) {
  forms::TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, colour);
  return bitmap;
}

inline void SetPicture(forms::TImage* image, forms::TBitmap bitmap) {
  image->Picture = std::make_shared<forms::TBitmapGraphic>(std::move(bitmap));
}

// The colour that stands for picture k in the small pictures.
inline forms::TRgb PageColour(int k) {
  return forms::TRgb{static_cast<std::uint8_t>(10 * k), 200, static_cast<std::uint8_t>(255 - k)};
}

class SlideshowTest : public testing_support::HeadlessTest {
 protected:
  SlideshowTest() {
    os.loopDeadlineMs = 0;
    slideshow::SetRandomSource([this](int range) {
      EXPECT_EQ(range, 3);
      ++drawCount;
      if (draws.empty()) return 0;
      const int next = draws.front();
      draws.pop_front();
      return next;
    });
  }
  ~SlideshowTest() override {
    app.reset();
    slideshow::SetRandomSource(nullptr);
  }

  // Creates the saver form as the program does (its mode entered, created, shown).
  slideshow::Tfmmain& Create(std::vector<std::string> arguments = {"/s"}) {
    app.reset();
    os.arguments = std::move(arguments);
    app = std::make_unique<forms::TApplication>();
    app->CreateForm(slideshow::fmmain);
    return *slideshow::fmmain;
  }

  // Runs the message loop until the application ends or `ms` of virtual time have passed.
  void RunFor(std::int64_t ms) {
    os.loopDeadlineMs = os.nowMs + ms;
    app->Run();
  }

  // A story's portrait is decoded apart from the window's thread (real time, with a deadline)
  // and taken in by the title card's next look (virtual time); the first photo's decoding
  // starts then.
  bool LetThePortraitIn(slideshow::Tfmmain& main) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (main.PortraitLoad && !main.PortraitLoad->PortraitWaiting())
      if (std::chrono::steady_clock::now() > deadline) return false;
    if (main.PortraitLoad) RunFor(main.tmPortrait->Interval());
    return !main.PortraitLoad;
  }

  // Replaces the displayed, black, scratch and page pictures by small ones, so that a picture
  // change is quick and shows which page came in: page k is all PageColour(k).
  static void UseSmallPictures(slideshow::Tfmmain& main, int width, int height) {
    SetPicture(main.imtobble, Pattern(width, height, 0));
    SetPicture(main.imblack, forms::TBitmap(width, height, forms::TPixelFormat::pf1bit));
    SetPicture(main.imtemp, forms::TBitmap(width, height));
    for (int k = 1; k <= 14; ++k) SetPicture(main.Image[k - 1], Solid(width, height, PageColour(k)));
  }

  std::unique_ptr<forms::TApplication> app;
  std::deque<int> draws;  // the random numbers to give, in turn; 0 once they run out
  int drawCount = 0;
};

}  // namespace slideshow_test
