/*
 * Checks how a story text becomes a name, a tagline, an opening, photos with captions and a note,
 * and what message a bad story gets. Most tests parse a text held in memory; the last one goes
 * through a real file in a temporary folder. Parsed texts and photos carry the line they came
 * from, counted from 1, and messages about a certain line name it after the path. The messages are
 * compared word for word or by their start, so rewording one in the reader means changing it here
 * too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "posix/FileTestSupport.h"
#include "story/Story.h"

namespace {
using story::ParseStory;
using story::Photo;
using story::Text;

// The story's message, or "" when it is read.
std::string ProblemOf(std::string_view bytes, const std::string& path = "pet/story.txt") {
  // Only the reader's own problem type is turned into text; an exception of another type leaves
  // this function and fails the test.
  try {
    ParseStory(bytes, path);
  } catch (const story::StoryProblem& problem) {
    return problem.what();
  }
  return "";
}

TEST(StoryReader, ReadsEverySectionWithItsLines) {
  const story::Story story = ParseStory(
      "# a note to myself\n"
      "name:   Biscuit  \n"
      "Tagline: This is your life\n"
      "\n"
      "[opening]\n"
      "Biscuit,\t this   is your life.\n"
      "[ photo ] photos/beach one.jpg\n"
      "The sea at last!\n"
      "[photo fill] garden.png\n"
      "[Photo FIT] ../up.jpg\n"
      "[note]\n"
      "BISCUIT IS ASLEEP NOW.\n",
      "pet/story.txt");
  EXPECT_EQ(story.path, "pet/story.txt");
  EXPECT_EQ(story.name, (Text{"Biscuit", 2}));
  EXPECT_EQ(story.tagline, (Text{"This is your life", 3}));
  EXPECT_EQ(story.opening, (std::vector<Text>{{"Biscuit, this is your life.", 6}}));
  // The fields are the path joined to the story's folder, the path as written, the heading's line,
  // whether the photo fills the screen, and the captions. "fit" gives the same false as a plain
  // [photo], and ".." is kept, not resolved.
  EXPECT_EQ(story.photos, (std::vector<Photo>{
                              {"pet/photos/beach one.jpg", "photos/beach one.jpg", 7, false, {{"The sea at last!", 8}}},
                              {"pet/garden.png", "garden.png", 9, true, {}},
                              {"pet/../up.jpg", "../up.jpg", 10, false, {}},
                          }));
  EXPECT_EQ(story.note, (std::vector<Text>{{"BISCUIT IS ASLEEP NOW.", 12}}));
  EXPECT_FALSE(story.portrait);
  // Without a portrait line the first photo serves. The addresses are compared because it must be
  // that very photo, not a copy.
  EXPECT_EQ(&story.Portrait(), &story.photos.front());
}

// A story path without a folder part adds nothing in front of a photo's path, and an absolute path
// stays as it is. The portrait counts as a filling photo although its line does not say so.
TEST(StoryReader, TakesThePortraitLineAndPathsFromTheStorysFolder) {
  const story::Story story =
      ParseStory("name: Pip\nportrait: face.png\n[photo] /abs/a.jpg\n[photo] b.jpg\n", "story.txt");
  EXPECT_EQ(story.Portrait(), (Photo{"face.png", "face.png", 2, true, {}}));
  EXPECT_EQ(story.photos[0].path, "/abs/a.jpg");
  EXPECT_EQ(story.photos[1].path, "b.jpg");
}

TEST(StoryReader, FindsPhotosInTheUsersOwnHomeOnly) {
  const char* home = std::getenv("HOME");
  // The value is copied because setenv may invalidate the pointer from getenv; afterwards that
  // pointer only tells whether HOME was set.
  const std::string saved = home ? home : "";
  ::setenv("HOME", "/home/pip", 1);
  const story::Story story = ParseStory("name: Pip\n[photo] ~/a.jpg\n[photo] ~\n", "story.txt");
  EXPECT_EQ(story.photos[0].path, "/home/pip/a.jpg");
  EXPECT_EQ(story.photos[1].path, "/home/pip");
  // "~pip" names a certain user's home, which is refused even though HOME happens to end in "pip".
  EXPECT_EQ(ProblemOf("name: Pip\n[photo] ~pip/a.jpg\n"),
            "pet/story.txt:2: the photo \"~pip/a.jpg\" starts with a home folder (~) that is not known "
            "here; write its path from the story's folder instead");
  // HOME belongs to the whole process, so it is put back for later tests, and removed again if it
  // was not set before.
  home ? ::setenv("HOME", saved.c_str(), 1) : ::unsetenv("HOME");
}

// The last caption holds a no-break space, which must not be turned into a plain one.
TEST(StoryReader, CaptionsInAnyLanguageAreKeptAsWritten) {
  const std::vector<std::string> captions = {
      "Zoë und Jürgen gießen die Blumen \u2013 „schön“!",
      "Ο σκύλος τρέχει στην παραλία\u2026",
      "犬は海が大好きです。",
      "الكلب يحب البحر",
      "\u201cGood dog\u201d \u2014 it\u2019s true\u00a0\U0001F436",
  };
  std::string text = "name: Bisqu\u00eft 猫\n[photo] a.jpg\n";
  for (const std::string& caption : captions) text += caption + "\n";
  const story::Story story = ParseStory(text, "story.txt");
  EXPECT_EQ(story.name.text, "Bisqu\u00eft 猫");
  ASSERT_EQ(story.photos[0].captions.size(), captions.size());
  for (std::size_t i = 0; i < captions.size(); ++i)
    EXPECT_EQ(story.photos[0].captions[i], (Text{captions[i], static_cast<int>(3 + i)}));
}

TEST(StoryReader, CountsLinesAsEditorsDoWhateverTheLineEnds) {
  // Lines 1 to 5, ended by CR LF, CR, LF, CR LF and LF; a byte order mark in front changes nothing.
  const std::string lines = "name: Pip\r\n[photo] a.jpg\rOne\n\r\nTwo\n";
  // The mark takes no line of its own, and the name key right behind it must still be recognised.
  for (const std::string& bom : {std::string(), std::string("\xEF\xBB\xBF")}) {
    const story::Story story = ParseStory(bom + lines, "story.txt");
    EXPECT_EQ(story.name, (Text{"Pip", 1}));
    EXPECT_EQ(story.photos[0].captions, (std::vector<Text>{{"One", 3}, {"Two", 5}}));
    EXPECT_EQ(ProblemOf(bom + lines + "\r\r\n[foto]"),
              "pet/story.txt:8: the heading [foto] is not understood; the headings are [opening], [photo] "
              "<path>, [photo fill] <path> and [note]");
    EXPECT_EQ(ProblemOf(bom + lines + "\n\r\xC3"),
              "pet/story.txt:8: this is not UTF-8 text; save the story as UTF-8 (plain text)");
  }
}

TEST(StoryReader, RefusesWhatIsNotUtf8AtItsLine) {
  const struct {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"a continuation byte alone", "\x80"},
      {"a byte no UTF-8 has", "\xFF"},
      {"an overlong slash in two bytes", "\xC0\xAF"},
      {"an overlong slash in three bytes", "\xE0\x80\xAF"},
      {"an overlong slash in four bytes", "\xF0\x80\x80\xAF"},
      {"the first surrogate", "\xED\xA0\x80"},
      {"the last surrogate", "\xED\xBF\xBF"},
      {"one past U+10FFFF", "\xF4\x90\x80\x80"},
      {"a lead byte past U+10FFFF", "\xF5\x80\x80\x80"},
      {"a sequence cut short", "\xE3\x81"},
      {"a sequence broken by ASCII", "\xE3\x81x"},
      {"Latin-1", "Na\xEFve"},
  };
  for (const auto& c : bad) {
    EXPECT_EQ(ProblemOf("name: Pip\n[photo] a.jpg\n\nCaption " + c.bytes + " here\n"),
              "pet/story.txt:4: this is not UTF-8 text; save the story as UTF-8 (plain text)")
        << c.what;
  }
  // A comment is text of the file too: a story saved in another encoding fails there first.
  EXPECT_EQ(ProblemOf("# caf\xE9\nname: Pip\n[foto]\n"),
            "pet/story.txt:1: this is not UTF-8 text; save the story as UTF-8 (plain text)");
  // The last code points before each gap are UTF-8.
  const story::Story edges =
      ParseStory("name: Pip\n[photo] a.jpg\n\u00a0 \u07ff \ud7ff \ue000 \uffff \U00010000 \U0010FFFF\n", "s");
  // The caption begins with a no-break space and must keep it, so trimming may not treat that
  // character as a blank.
  EXPECT_EQ(edges.photos[0].captions[0].text, "\u00a0 \u07ff \ud7ff \ue000 \uffff \U00010000 \U0010FFFF");
}

TEST(StoryReader, RefusesControlCharactersButTabs) {
  // The NUL is built by count because a string made from the literal would end before it. The last
  // one is U+0085, a control character that takes two bytes in UTF-8, so a check of single bytes
  // below 0x20 would miss it.
  for (const std::string& control : {std::string(1, '\0'), std::string("\x1B"), std::string("\x0C"),
                                     std::string("\x7F"), std::string("\xC2\x85")}) {
    const std::string problem = ProblemOf("name: Pip\n[photo] a.jpg\nA " + control + " here\n");
    EXPECT_TRUE(problem.starts_with("pet/story.txt:3: the line holds the control character U+00")) << problem;
    EXPECT_NE(problem.find("; delete it"), std::string::npos) << problem;
  }
  // The check covers heading lines as well as captions.
  EXPECT_EQ(ProblemOf("name: Pip\n[photo] a\x1B.jpg\n"),
            "pet/story.txt:2: the line holds the control character U+001B, which has no place in a story; "
            "delete it (an editor that shows invisible characters finds it)");
  // A comment may hold control characters, though it must still be UTF-8. The tab after the
  // heading is an ordinary blank.
  EXPECT_EQ(ProblemOf("# \x1B notes may hold anything\nname: Pip\n[photo]\ta.jpg\n"), "");
}

TEST(StoryReader, KeepsToItsLimits) {
  const std::string head = "name: Pip\n[photo] a.jpg\n";
  // A line's length counts characters, not bytes.
  const std::string longest = head + std::string(story::kMaxLineCharacters - 1, 'o') + "!\n";
  std::string japanese;
  // Each of these characters takes three bytes, so the 4000 allowed make 12000 bytes; a limit
  // counted in bytes would refuse the line.
  for (std::size_t i = 0; i < story::kMaxLineCharacters; ++i) japanese += "犬";
  EXPECT_EQ(ProblemOf(longest), "");
  EXPECT_EQ(ProblemOf(head + japanese + "\n"), "");
  EXPECT_EQ(ProblemOf(head + japanese + "!\n"),
            "pet/story.txt:3: the line is 4001 characters long; a line holds at most 4000, so break it "
            "into several captions");

  std::string captions = "name: Pip\n[opening]\n";
  for (std::size_t i = 0; i < story::kMaxCaptions; ++i) captions += "Woof.\n";
  EXPECT_EQ(ProblemOf(captions + "[photo] a.jpg\n"), "");
  EXPECT_EQ(ProblemOf(captions + "[photo] a.jpg\nOne more.\n"),
            "pet/story.txt:1004: this is caption 1001; a story holds at most 1000 captions, so leave some "
            "out");

  // The 3 bytes taken off are the "# " and the line end, so the file comes out exactly at the
  // limit.
  std::string big = head + "# " + std::string(story::kMaxFileBytes - head.size() - 3, '.') + "\n";
  EXPECT_EQ(big.size(), story::kMaxFileBytes);
  // The comment line is far longer than 4000 characters and still passes, so the line limit does
  // not apply to comments.
  EXPECT_EQ(ProblemOf(big), "");
  // One byte more is refused, and the message names no line because the size concerns the whole
  // file.
  EXPECT_EQ(ProblemOf(big + "#"),
            "pet/story.txt: the story file is larger than 1 MiB, far more than a story needs; choose the "
            "story's own text file, or shorten it");
}

// Every kind of problem the format has, once: what the story says, and the message.
TEST(StoryReader, TellsWhatIsWrongAndWhere) {
  // The expected text is only the start of the message, so a case may stop once it is distinct.
  // What is missing from the story as a whole is reported without a line number; a fault in a line
  // carries one. Unknown headings are quoted in lower case, as [Opening Fill] shows.
  const struct {
    const char* story;
    const char* problem;
  } cases[] = {
      {"", "pet/story.txt: the story is empty; it needs at least a \"name:\" line and one [photo] (see "
           "content/examples/)"},
      {"# nothing yet\n \t\n\xEF\xBB\xBF", "pet/story.txt:3: "},  // a second mark is no longer in front
      {"\xEF\xBB\xBF# nothing yet\n \t\n", "pet/story.txt: the story is empty; "},
      {"[photo] a.jpg\n", "pet/story.txt: the story has no \"name:\" line; start it with the pet's name, for "
                          "example \"name: Biscuit\""},
      {"name: Pip\n[opening]\nHello.\n", "pet/story.txt: the story has no [photo]; add at least one, with its "
                                         "path on the heading line: \"[photo] photos/first.jpg\""},
      {"name: Pip\nHello Pip.\n", "pet/story.txt:2: before the first heading only the lines \"name:\", "
                                  "\"tagline:\" and \"portrait:\" may stand; put captions under [opening] "
                                  "or under a [photo]"},
      {"colour: brown\n", "pet/story.txt:1: before the first heading only the lines"},
      {"name x: Pip\n", "pet/story.txt:1: before the first heading only the lines"},
      {"name: Pip\nNAME: Pop\n", "pet/story.txt:2: the story gives \"name:\" twice; keep one"},
      {"name: Pip\ntagline:  \t\n", "pet/story.txt:2: \"tagline:\" has nothing after it"},
      {"name: Pip\n[photo\n", "pet/story.txt:2: a line that starts with [ is a heading, and this one is not "
                              "understood; the headings are [opening], [photo], [photo fill] and [note]"},
      {"name: Pip\n[photo fill fit] a.jpg\n", "pet/story.txt:2: a line that starts with [ is a heading"},
      {"name: Pip\n[] a.jpg\n", "pet/story.txt:2: a line that starts with [ is a heading"},
      {"name: Pip\n[foto] photos/p1.jpg\n", "pet/story.txt:2: the heading [foto] photos/p1.jpg is not "
                                            "understood; the headings are [opening], [photo] <path>, "
                                            "[photo fill] <path> and [note]"},
      {"name: Pip\n[Opening Fill]\n", "pet/story.txt:2: the heading [opening fill] is not understood"},
      {"name: Pip\n[note] Bye\n", "pet/story.txt:2: the heading [note] Bye is not understood"},
      {"name: Pip\n[photo stretch] a.jpg\n", "pet/story.txt:2: [photo stretch] is not known; write [photo] "
                                             "to show the whole photo on black, or [photo fill] to fill the "
                                             "screen and crop"},
      {"name: Pip\n[photo fill]  \n", "pet/story.txt:2: the photo's path is missing; write it after the "
                                      "heading: \"[photo] photos/kitten.jpg\""},
      {"name: Pip\n[photo] a.jpg\n[note]\nBye.\n[Photo] b.jpg\n",
       "pet/story.txt:5: [note] closes the story; move this [photo] before it"},
      {"name: Pip\n[photo] a.jpg\n[opening]\n", "pet/story.txt:3: [opening] comes once, before the first "
                                                "[photo]"},
      {"name: Pip\n[opening]\n[opening]\n", "pet/story.txt:3: [opening] comes once"},
  };
  for (const auto& c : cases) {
    const std::string problem = ProblemOf(c.story);
    EXPECT_TRUE(problem.starts_with(c.problem)) << c.story << "\n  gave: " << problem;
  }
  std::string fifteen = "name: Pip\n";
  for (int i = 0; i < 15; ++i) fifteen += "[photo] p.jpg\n";
  EXPECT_EQ(ProblemOf(fifteen), "pet/story.txt:16: this is photo 15; the saver shows at most 14 photos, so "
                                "leave some out");
  // Cutting at the last heading leaves 14 photos, the most allowed. Naming the same file
  // repeatedly is accepted.
  EXPECT_EQ(ProblemOf(fifteen.substr(0, fifteen.rfind("[photo]"))), "");
}

TEST(StoryFile, ReadsAStoryInAFolderOfAnyName) {
  posixfs::testsupport::TempDir temp;
  // The u8 literal makes the path from UTF-8 whatever the compiler's narrow character set is.
  const std::filesystem::path folder = std::filesystem::path(temp.path()) / std::filesystem::path(u8"Fotos von Zoë 犬");
  std::filesystem::create_directories(folder);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is read. Binary mode keeps the CR LF as written.
  std::ofstream(folder / "story.txt", std::ios::binary) << "name: Zo\u00eb\r\n[photo fill] p.jpg\r\n";
  const std::u8string where = (folder / "story.txt").u8string();
  // u8string gives char8_t characters, which are copied byte by byte into the plain string that
  // the reader takes.
  const std::string path(where.begin(), where.end());

  const story::Story story = story::ReadStory(path);
  EXPECT_EQ(story.name, (Text{"Zo\u00eb", 1}));
  const std::u8string photo = (folder / "p.jpg").u8string();
  // No p.jpg was created in the folder, so reading a story does not need its photos to exist.
  EXPECT_EQ(story.photos[0].path, std::string(photo.begin(), photo.end()));

  // ProblemOf parses a text in memory; this one goes through ReadStory, to reach the problems of
  // the file itself.
  const auto problemOf = [](const std::string& file) -> std::string {
    try {
      story::ReadStory(file);
    } catch (const story::StoryProblem& problem) {
      return problem.what();
    }
    return "";
  };
  EXPECT_EQ(problemOf(path + ".gone"), path + ".gone: there is no story file here");
  // On POSIX systems a folder can be opened for reading and only the read fails, so it needs its
  // own case beside the missing file.
  EXPECT_EQ(problemOf(temp.path()),
            temp.path() + ": the story file cannot be read (it is a folder)");
}

}  // namespace
