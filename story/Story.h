#pragma once
// A user's story: the pet's name and tagline, the opening captions, the photos with their
// captions, and the closing note, read from a story file (its format is in the README, "Your own
// pet"). One reader serves the saver, the setup dialog and make pet, so that a story one of them
// accepts is a story all of them accept.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace story {

inline constexpr std::size_t kMaxPhotos = 14;
// Limits against a file that is not a story at all: no real story comes near them.
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;
inline constexpr std::size_t kMaxLineCharacters = 4000;
inline constexpr std::size_t kMaxCaptions = 1000;

// A name, tagline or caption as written (UTF-8, typographic punctuation kept), runs of blanks
// made one space, with the line it stands on for messages.
struct Text {
  std::string text;
  int line = 0;
  bool operator==(const Text&) const = default;
};

struct Photo {
  std::string path;     // UTF-8, resolved against the story's folder
  std::string written;  // as the story gives it, for messages
  int line = 0;
  bool fill = false;  // fill the picture and crop, rather than show it whole on black
  std::vector<Text> captions;
  bool operator==(const Photo&) const = default;
};

struct Story {
  std::string path;  // the story file, as given: messages start with it
  Text name;
  std::optional<Text> tagline;
  std::optional<Photo> portrait;  // the "portrait:" line; Portrait() stands in when left out
  std::vector<Text> opening;
  std::vector<Photo> photos;
  std::vector<Text> note;

  // The photo the title card's round picture and the program picture are cut from.
  const Photo& Portrait() const { return portrait ? *portrait : photos.front(); }
  bool operator==(const Story&) const = default;
};

// A story that cannot be played: the message names the file or its line ("story.txt:12: ...")
// and says what to do.
class StoryProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The story in `bytes`, the contents of the file at `path` (UTF-8; used in messages and to
// resolve the photos' paths). Throws StoryProblem.
Story ParseStory(std::string_view bytes, const std::string& path);

// The story file at `path` (UTF-8), read and parsed. Throws StoryProblem, also when the file
// cannot be read.
Story ReadStory(const std::string& path);

}  // namespace story
