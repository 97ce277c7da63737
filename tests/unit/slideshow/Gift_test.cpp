// The photos of a story the program carries: the reader resolves the story's photo names
// against the built-in story's folder, and only those names reach the bytes the program holds.
#include "slideshow/Gift.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/headless/Headless.h"
#include "story/CarriedPhotos.h"

namespace {
using Status = platform::DecodedPhoto::Status;

constexpr forms::TRgb kRed{220, 30, 30}, kBlue{30, 40, 210};

class CarriedPhotos : public ::testing::Test {
 protected:
  CarriedPhotos() {
    decoder_.coloursOfBytes = {{"first photo's bytes", kRed}, {"second photo's bytes", kBlue}};
  }

  platform::DecodedPhoto Decode(const std::string& path) {
    return photos_.DecodePhoto(path, 8, 6, platform::PhotoFit::Fit);
  }

  // Declared before photos_, whose lookup reads it. The std::less<> comparator lets find take a
  // string_view without building a string.
  std::map<std::string, std::string, std::less<>> held_{
      {"photo01.jpg", "first photo's bytes"}, {"photo02.png", "second photo's bytes"}};
  headless::PlainPhotos& decoder_ = headless::PlainPhotos::Kept();
  story::CarriedPhotos photos_{
      "built-in story",
      [this](std::string_view name) -> story::CarriedPhotos::Bytes {
        // The returned bytes point into the map's own string, so held_ must not change while a
        // decode uses them.
        const auto found = held_.find(name);
        if (found == held_.end()) return {};
        return {reinterpret_cast<const unsigned char*>(found->second.data()), found->second.size()};
      },
      decoder_};
};

TEST_F(CarriedPhotos, ThePhotosTheBuiltInStoryNamesAreDecodedFromTheProgramsBytes) {
  // The parsed paths go to Decode unchanged, so this also fails if the folder in kGiftStoryPath
  // and the one given to photos_ stop matching.
  const story::Story gift = story::ParseStory(
      "name: Pip\nportrait: photo02.png\n[photo] photo01.jpg\n[photo fill] photo02.png\n",
      slideshow::kGiftStoryPath);
  const platform::DecodedPhoto first = Decode(gift.photos[0].path);
  ASSERT_EQ(first.status, Status::Ok) << first.message;
  EXPECT_EQ(first.bitmap.Pixel(4, 3), kRed);
  const platform::DecodedPhoto portrait = Decode(gift.Portrait().path);
  ASSERT_EQ(portrait.status, Status::Ok) << portrait.message;
  EXPECT_EQ(portrait.bitmap.Pixel(4, 3), kBlue);
}

TEST_F(CarriedPhotos, AnyOtherPathIsRefusedAsUnreadable) {
  EXPECT_EQ(Decode("built-in story\\photo01.jpg").status, Status::Ok);  // as joined on Windows
  // photo03.jpg has the right folder but is not held, so the lookup returns empty bytes. The
  // others hold a photo's name behind a wrong or longer path, except the last, which names no
  // photo. "built-in storyX" shows that sharing the folder's first letters is not enough.
  for (const std::string path : {"built-in story/photo03.jpg", "built-in story/../photo01.jpg",
                                 "built-in story/sub/photo01.jpg", "elsewhere/photo01.jpg",
                                 "built-in storyX/photo01.jpg", "photo01.jpg", "built-in story/"}) {
    SCOPED_TRACE(path);
    const platform::DecodedPhoto photo = Decode(path);
    EXPECT_EQ(photo.status, Status::Unreadable);
    EXPECT_EQ(photo.message, path + ": the program carries no such photo");
  }
}

}  // namespace
