// Captions in other scripts, drawn by the Linux text service, against the same line rendered by
// pango-view, a program that shares none of our drawing code, with the same font description.
#include "platform/linux/Text.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "posix/FileTestSupport.h"

namespace {
using posixfs::testsupport::TempDir;

constexpr forms::TColor kYellow = 0x00FFFF;  // 0x00BBGGRR
// The forms' "MS Serif" as this system stands in for it, written out by hand for pango-view.
const forms::TFont kFont{"MS Serif", 32, true, false, kYellow};
constexpr const char* kDescription = "Liberation Serif,DejaVu Serif,serif Bold 32px";

// A grey picture: one level a pixel (the text is yellow on black: red and green carry it).
struct Grey {
  int width = 0, height = 0;
  std::vector<int> levels;
  int At(int x, int y) const { return levels[static_cast<std::size_t>(y) * width + x]; }
};

Grey GreyOf(const forms::TBitmap& bitmap) {
  Grey grey{bitmap.Width(), bitmap.Height(), {}};
  for (int y = 0; y < grey.height; ++y)
    for (int x = 0; x < grey.width; ++x) grey.levels.push_back(bitmap.Pixel(x, y).r);
  return grey;
}

Grey ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Grey grey;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return grey;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return grey;
  grey.width = static_cast<int>(image.width);
  grey.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i < rgb.size(); i += 3) grey.levels.push_back(rgb[i]);
  return grey;
}

// pango-view's rendering of one line: its logical rectangle, yellow on black.
Grey PangoView(const TempDir& folder, const std::string& text) {
  const std::string out = folder / "reference.png";
  const pid_t child = fork();
  if (child == 0) {
    // The language our test process lays out in, which picks among the faces for a script.
    setenv("LC_ALL", "C.UTF-8", 1);
    execlp("pango-view", "pango-view", "-q", "--single-par", "--margin=0", "--foreground=#ffff00",
           "--background=#000000", "--font", kDescription, "-o", out.c_str(), "-t", text.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "pango-view (pango1.0-tools)";
  return ReadPng(out);
}

// The smallest part of the picture that holds every lit pixel.
forms::TRect Lit(const Grey& grey) {
  int x1 = grey.width, y1 = grey.height, x2 = -1, y2 = -1;
  for (int y = 0; y < grey.height; ++y)
    for (int x = 0; x < grey.width; ++x)
      if (grey.At(x, y) > 60) {
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
  return x2 < 0 ? forms::TRect{} : forms::TRect{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

// How far apart the lit parts of two pictures are, laid over each other by their top-left
// corners: the share of pixels that one shows lit and the other dark.
double Apart(const Grey& a, const Grey& b) {
  const forms::TRect ra = Lit(a), rb = Lit(b);
  const int width = std::max(ra.Width, rb.Width), height = std::max(ra.Height, rb.Height);
  if (width == 0 || height == 0) return 1;
  const auto level = [](const Grey& g, const forms::TRect& r, int x, int y) {
    return x < r.Width && y < r.Height ? g.At(r.Left + x, r.Top + y) : 0;
  };
  int differ = 0, lit = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int la = level(a, ra, x, y), lb = level(b, rb, x, y);
      lit += la > 128 || lb > 128;
      differ += (la > 128) != (lb > 128) && std::abs(la - lb) > 96;
    }
  return lit ? double(differ) / lit : 1;
}

class Text : public ::testing::Test {
 protected:
  Grey Ours(const std::string& utf8, int width = 600, int height = 80) {
    forms::TBitmap bitmap(width, height);
    text_.DrawCentred(bitmap, forms::TRect{0, 0, width, height}, kFont, utf8);
    return GreyOf(bitmap);
  }
  TempDir folder_;
  linuxos::Text text_;
};

struct Line {
  const char* language;
  const char* text;
};
const Line kLines[] = {
    {"German", "Grüße aus Köln"},
    {"Greek", "Καλημέρα κόσμε"},
    {"Japanese", "こんにちは世界"},
    {"Arabic", "مرحبا بالعالم"},  // joined letters, right to left
    {"Hebrew", "שלום עולם"},
    {"mixed", "Tobble: 猫 и собака"},
};

TEST_F(Text, DrawsEachScriptAsAnotherRendererDoes) {
  for (const Line& line : kLines) {
    SCOPED_TRACE(line.language);
    const Grey reference = PangoView(folder_, line.text);
    const Grey ours = Ours(line.text);
    const forms::TRect lit = Lit(ours), expected = Lit(reference);
    ASSERT_GT(expected.Width, 0);
    EXPECT_NEAR(lit.Width, expected.Width, 1);
    EXPECT_NEAR(lit.Height, expected.Height, 1);
    EXPECT_LT(Apart(ours, reference), 0.05);
    // Measured as drawn: the reference's picture is the line's logical width.
    EXPECT_NEAR(text_.DrawnWidth(kFont, line.text), reference.width, 1);
  }
}

TEST_F(Text, JapaneseGetsItsGlyphsNotTheBoxesOfMissingOnes) {
  // Seven characters no installed font has, which are drawn as boxes.
  std::string missing;
  for (int i = 0; i < 7; ++i) missing += "\xF3\xB0\x80\x80";  // U+F0000, private use
  const Grey boxes = Ours(missing);
  const Grey japanese = Ours("こんにちは世界");
  ASSERT_GT(Lit(boxes).Width, 0);
  EXPECT_GT(Apart(japanese, boxes), 0.3);
}

TEST_F(Text, ArabicRunsRightToLeft) {
  // Alef then beh: alef, the tall stroke, is the line's first letter and stands at its right.
  const Grey line = Ours("ا ب");
  const forms::TRect lit = Lit(line);
  ASSERT_GT(lit.Width, 0);
  int tallColumns = 0, sum = 0;
  for (int x = lit.Left; x < lit.Left + lit.Width; ++x)
    if (line.At(x, lit.Top + lit.Height / 4) > 128) ++tallColumns, sum += x;
  ASSERT_GT(tallColumns, 0);
  EXPECT_GT(sum / tallColumns, lit.Left + lit.Width / 2);
}

TEST_F(Text, DrawsCentredInTheBoxOverWhatIsThereAndNothingOutside) {
  forms::TBitmap bitmap(300, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x) bitmap.SetPixel(x, y, forms::TRgb{0, 0, 160});
  const forms::TRect box{100, 10, 100, 40};
  // Wider than the box: cut at both ends.
  text_.DrawCentred(bitmap, box, kFont, "Καλημέρα κόσμε");
  int left = 300, right = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x) {
      const forms::TRgb c = bitmap.Pixel(x, y);
      if (!box.Contains(x, y)) {
        ASSERT_TRUE(c.r == 0 && c.g == 0 && c.b == 160) << "outside the box at " << x << "," << y;
      } else if (c.r > 128) {
        left = std::min(left, x), right = std::max(right, x);
      }
    }
  // The text fills the box from edge to edge, and the background stays where it shows through.
  EXPECT_LE(left, box.Left + 2);
  EXPECT_GE(right, box.Left + box.Width - 3);
  EXPECT_EQ(bitmap.Pixel(box.Left, box.Top).b, 160);

  // A short line sits in the middle of its box.
  const Grey ours = Ours("Köln", 400, 80);
  const forms::TRect lit = Lit(ours);
  EXPECT_NEAR(lit.Left + lit.Width / 2.0, 200, 3);
  EXPECT_NEAR(lit.Top + lit.Height / 2.0, 40, 6);
}

}  // namespace
