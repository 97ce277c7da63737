// The story format, line by line. Every message names the line the way an editor counts it
// (a line ends at CR LF, CR or LF), and says what to do about it.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "story/Story.h"
#include "story/Utf8.h"

namespace story {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // which some editors put in front

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Changes ASCII letters only, whatever the locale, so the bytes of longer UTF-8 characters pass
// through untouched.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// The letters at the front of `text`, taken off it.
std::string_view TakeLetters(std::string_view& text) {
  std::size_t end = 0;
  while (end < text.size() && IsLetter(text[end])) ++end;
  const std::string_view letters = text.substr(0, end);
  text.remove_prefix(end);
  return letters;
}

// The blanks at the front of `text`, taken off it; whether there were any.
bool TakeBlanks(std::string_view& text) {
  const std::size_t before = text.size();
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text.size() != before;
}

// The line that holds the byte at `offset`.
int LineAt(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && !(i + 1 < offset && text[i + 1] == '\n'))) ++line;
  }
  return line;
}

// A text as it is shown: runs of blanks become one space.
std::string OneSpaced(std::string_view line) {
  std::string text;
  for (char c : line) {
    if (!IsBlank(c)) {
      text += c;
    } else if (text.back() != ' ') {  // a trimmed line starts with no blank
      // Only the first blank of a run adds a space, and a tab counts as a blank: "a \t b" becomes
      // "a b".
      text += ' ';
    }
  }
  return text;
}

std::string CodePointName(char32_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string name = "U+";
  // Four digits are enough for the control characters CheckCharacters passes in, U+009F at most;
  // 0x7F gives "U+007F".
  for (int shift = 12; shift >= 0; shift -= 4) name += kDigits[(c >> shift) & 0xF];
  return name;
}

// Through std::u8string the library takes the bytes as UTF-8 rather than in the platform's narrow
// encoding.
fs::path PathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// "[kind option] rest": a heading as the reader understands it.
struct Heading {
  // `kind` and `option` are lower-cased for comparing; `rest` keeps its case because it may be a
  // path.
  std::string kind, option, rest;
};

// Expects a trimmed line that starts with "[". "[Photo Fill] Cat.jpg" gives "photo", "fill" and
// "Cat.jpg"; whether those words mean anything is left to StartSection.
std::optional<Heading> ParseHeading(std::string_view line) {
  line.remove_prefix(1);  // "["
  TakeBlanks(line);
  Heading heading;
  heading.kind = Lowered(TakeLetters(line));
  if (heading.kind.empty()) return std::nullopt;
  // An option needs a blank before it, and only one word is taken: "[photo-fill]" and "[photo fill
  // 2]" both stop short of the "]" and are refused.
  if (TakeBlanks(line)) {
    heading.option = Lowered(TakeLetters(line));
    TakeBlanks(line);
  }
  if (line.empty() || line.front() != ']') return std::nullopt;
  line.remove_prefix(1);
  heading.rest = Trimmed(line);
  return heading;
}

// Builds a story in one pass. Read cuts the text into lines, ReadLine sends each one on by the
// section it stands in, and Finish checks what only the whole text can show. A problem leaves by
// exception, so no half-read story gets out. One object reads one story, since Finish moves the
// result away.
class Reader {
 public:
  explicit Reader(const std::string& path) { story_.path = path; }

  Story Read(std::string_view bytes) {
    // ReadStory passes at most one byte more than the limit, which is enough to end here.
    if (bytes.size() > kMaxFileBytes) {
      Fail("the story file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
           " MiB, far more than a story needs; choose the story's own text file, or shorten it");
    }
    // Left in place, the mark would become part of the first line, and "name:" there would not be
    // recognised.
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    // Comes before the lines are read, so CheckCharacters only steps through text that has passed
    // as UTF-8.
    if (const auto bad = FirstNonUtf8(bytes)) {
      FailAt(LineAt(bytes, *bad), "this is not UTF-8 text; save the story as UTF-8 (plain text)");
    }
    int number = 1;
    // With `<=` an empty text, or one that ends in a line break, yields one last empty line, which
    // ReadLine skips. The loop still ends, because `at` then moves one past the size.
    for (std::size_t at = 0; at <= bytes.size(); ++number) {
      std::size_t end = bytes.find_first_of("\r\n", at);
      if (end == std::string_view::npos) end = bytes.size();
      ReadLine(bytes.substr(at, end - at), number);
      // CR LF is stepped over as a pair; taken singly, it would add an empty line and shift all
      // later numbers.
      at = end + (bytes.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    return Finish();
  }

 private:
  // The section only moves forward, though steps can be skipped: top, opening, photos, note.
  enum class Section { kTop, kOpening, kPhoto, kNote };

  [[noreturn]] void Fail(const std::string& what) const { throw StoryProblem(story_.path + ": " + what); }
  [[noreturn]] void FailAt(int line, const std::string& what) const {
    throw StoryProblem(story_.path + ":" + std::to_string(line) + ": " + what);
  }

  void ReadLine(std::string_view raw, int number) {
    const std::string_view line = Trimmed(raw);
    // Skipped lines do not count as content, so a file of comments alone is reported as empty. A
    // "#" further along a line is ordinary text.
    if (line.empty() || line.front() == '#') return;
    seenAny_ = true;
    CheckCharacters(line, number);
    if (line.front() == '[') {
      const auto heading = ParseHeading(line);
      if (!heading) {
        FailAt(number,
               "a line that starts with [ is a heading, and this one is not understood; the headings "
               "are [opening], [photo], [photo fill] and [note]");
      }
      StartSection(*heading, number);
    } else if (section_ == Section::kTop) {
      ReadHeaderLine(line, number);
    } else {
      AddCaption(Text{OneSpaced(line), number});
    }
  }

  void CheckCharacters(std::string_view line, int number) const {
    // Counts code points, not bytes, so an accented letter stored as one code point counts once.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < line.size(); ++characters) {
      const char32_t c = NextCodePoint(line, at);
      // A tab passes because it is treated as a blank everywhere else.
      if ((c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F)) {
        FailAt(number, "the line holds the control character " + CodePointName(c) +
                           ", which has no place in a story; delete it (an editor that shows "
                           "invisible characters finds it)");
      }
    }
    if (characters > kMaxLineCharacters) {
      FailAt(number, "the line is " + std::to_string(characters) + " characters long; a line holds at most " +
                         std::to_string(kMaxLineCharacters) + ", so break it into several captions");
    }
  }

  void ReadHeaderLine(std::string_view line, int number) {
    std::string_view rest = line;
    const std::string key = Lowered(TakeLetters(rest));
    // Blanks may stand before the colon: "Name : Biscuit" is read as "name".
    TakeBlanks(rest);
    const bool known = (key == "name" || key == "tagline" || key == "portrait") && rest.starts_with(':');
    if (!known) {
      FailAt(number,
             "before the first heading only the lines \"name:\", \"tagline:\" and \"portrait:\" may "
             "stand; put captions under [opening] or under a [photo]");
    }
    const std::string_view value = Trimmed(rest.substr(1));
    // The name needs a flag of its own, since it is a plain Text; the other two are optionals that
    // show whether they were set.
    const bool given = key == "name" ? nameGiven_ : key == "tagline" ? story_.tagline.has_value()
                                                                     : story_.portrait.has_value();
    if (given) FailAt(number, "the story gives \"" + key + ":\" twice; keep one");
    if (value.empty()) FailAt(number, "\"" + key + ":\" has nothing after it");
    if (key == "name") {
      story_.name = Text{OneSpaced(value), number};
      nameGiven_ = true;
    } else if (key == "tagline") {
      story_.tagline = Text{OneSpaced(value), number};
    } else {
      // The path is not put through OneSpaced: two spaces in a file name must stay two.
      story_.portrait = MakePhoto(std::string(value), number, true);
    }
  }

  void StartSection(const Heading& heading, int number) {
    // This also refuses a second [note].
    if (section_ == Section::kNote) {
      FailAt(number, "[note] closes the story; move this [" + heading.kind + "] before it");
    }
    if (heading.kind == "photo") {
      if (!heading.option.empty() && heading.option != "fit" && heading.option != "fill") {
        FailAt(number, "[photo " + heading.option +
                           "] is not known; write [photo] to show the whole photo on black, or [photo "
                           "fill] to fill the screen and crop");
      }
      if (heading.rest.empty()) {
        FailAt(number,
               "the photo's path is missing; write it after the heading: \"[photo] photos/kitten.jpg\"");
      }
      // Tested before the photo is added, so with 14 held the one refused is number 15.
      if (story_.photos.size() == kMaxPhotos) {
        FailAt(number, "this is photo " + std::to_string(kMaxPhotos + 1) + "; the saver shows at most " +
                           std::to_string(kMaxPhotos) + " photos, so leave some out");
      }
      // "fit" is accepted but changes nothing: only "fill" sets the flag.
      story_.photos.push_back(MakePhoto(heading.rest, number, heading.option == "fill"));
      section_ = Section::kPhoto;
      return;
    }
    if ((heading.kind == "opening" || heading.kind == "note") && heading.option.empty() &&
        heading.rest.empty()) {
      if (heading.kind == "opening") {
        // The section test catches a second [opening] that follows one still without captions.
        if (!story_.photos.empty() || !story_.opening.empty() || section_ == Section::kOpening)
          FailAt(number, "[opening] comes once, before the first [photo]");
        section_ = Section::kOpening;
      } else {
        section_ = Section::kNote;
      }
      return;
    }
    // Reached by unknown kinds, and by [opening] or [note] with an option or with text after it,
    // such as "[note] Goodbye".
    std::string written = heading.kind + (heading.option.empty() ? "" : " " + heading.option);
    FailAt(number, "the heading [" + written + "]" + (heading.rest.empty() ? "" : " " + heading.rest) +
                       " is not understood; the headings are [opening], [photo] <path>, [photo fill] "
                       "<path> and [note]");
  }

  void AddCaption(Text caption) {
    // The limit is for the whole story, not for each section or photo.
    if (captions_ == kMaxCaptions) {
      FailAt(caption.line, "this is caption " + std::to_string(kMaxCaptions + 1) + "; a story holds at most " +
                               std::to_string(kMaxCaptions) + " captions, so leave some out");
    }
    ++captions_;
    // Both branches name vectors inside the story, so the reference appends in place. back() is
    // valid because the photo section starts only after a photo was added, and ReadLine sends no
    // captions here from the top section.
    auto& captions = section_ == Section::kOpening ? story_.opening
                     : section_ == Section::kNote  ? story_.note
                                                   : story_.photos.back().captions;
    captions.push_back(std::move(caption));
  }

  Photo MakePhoto(const std::string& written, int number, bool fill) const {
    // Joining drops the story's folder when the right side is absolute, so absolute paths stand as
    // written, while a relative one starts from the folder of the story file.
    return Photo{Utf8Of(PathOf(story_.path).parent_path() / WithHome(written, number)), written, number,
                 fill, {}};
  }

  // The path with a leading "~" made the user's home folder. Only the user's own home is known:
  // "~name" would need the system's user database, which a story has no need of.
  fs::path WithHome(const std::string& written, int number) const {
    if (!written.starts_with('~')) return PathOf(written);
    const bool ownHome = written.size() == 1 || written[1] == '/' || written[1] == '\\';
    // HOME goes first and USERPROFILE stands in for it; a variable set to nothing counts as unset.
    const char* home = std::getenv("HOME");
    if (!home || !*home) home = std::getenv("USERPROFILE");
    if (!ownHome || !home || !*home) {
      FailAt(number, "the photo \"" + written +
                         "\" starts with a home folder (~) that is not known here; write its path from "
                         "the story's folder instead");
    }
    if (written.size() <= 2) return PathOf(home);  // "~" or "~/"
    // Dropping both "~" and the slash leaves "cats/a.jpg" of "~/cats/a.jpg". With the slash kept,
    // the right side would be rooted and the home folder lost in the join.
    return PathOf(home) / PathOf(std::string_view(written).substr(2));
  }

  Story Finish() {
    // The emptiest case goes first, so an empty file gets the message about everything it needs,
    // not just the one about the name.
    if (!seenAny_) {
      Fail("the story is empty; it needs at least a \"name:\" line and one [photo] (see content/examples/)");
    }
    if (!nameGiven_) {
      Fail("the story has no \"name:\" line; start it with the pet's name, for example \"name: Biscuit\"");
    }
    if (story_.photos.empty()) {
      Fail("the story has no [photo]; add at least one, with its path on the heading line: \"[photo] "
           "photos/first.jpg\"");
    }
    // A member is not moved on return by itself; without std::move the whole story would be
    // copied.
    return std::move(story_);
  }

  Story story_;
  Section section_ = Section::kTop;
  bool seenAny_ = false;
  bool nameGiven_ = false;
  // Counts the captions of the opening, the photos and the note together.
  std::size_t captions_ = 0;
};

}  // namespace

// A fresh Reader for each call keeps the section, flags and counts of one story out of the next.
Story ParseStory(std::string_view bytes, const std::string& path) { return Reader(path).Read(bytes); }

}  // namespace story
