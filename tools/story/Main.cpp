// tobble-story: the program's story reader on the command line, for make pet and for people
// checking a story. Prints the story as JSON on standard output, or its problems on standard
// error, one a line, and exits with 1.
//
//   tobble-story STORY            reads the story file STORY
//   tobble-story --stdin STORY    reads the story from standard input, as if it were STORY
//   tobble-story --check STORY    reads it, then checks its photos as the setup dialog does

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/linux/Photos.h"
#include "story/Story.h"
#include "story/StoryCheck.h"

namespace {

// A JSON string. The text is passed on byte for byte, so a path that is not UTF-8 reaches the
// reader of the output as the same bytes.
std::string Quoted(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string Json(const story::Text& text) {
  return "{\"text\": " + Quoted(text.text) + ", \"line\": " + std::to_string(text.line) + "}";
}

std::string Json(const std::vector<story::Text>& texts) {
  std::string out = "[";
  for (const story::Text& text : texts) out += (out.size() > 1 ? ", " : "") + Json(text);
  return out + "]";
}

std::string Json(const story::Photo& photo) {
  return "{\"path\": " + Quoted(photo.path) + ", \"written\": " + Quoted(photo.written) +
         ", \"line\": " + std::to_string(photo.line) + ", \"fill\": " + (photo.fill ? "true" : "false") +
         ", \"captions\": " + Json(photo.captions) + "}";
}

std::string Json(const story::Story& story) {
  std::string photos = "[";
  for (const story::Photo& photo : story.photos) photos += (photos.size() > 1 ? ",\n  " : "\n  ") + Json(photo);
  return "{\"path\": " + Quoted(story.path) + ",\n \"name\": " + Json(story.name) +
         ",\n \"tagline\": " + (story.tagline ? Json(*story.tagline) : "null") +
         ",\n \"portrait\": " + (story.portrait ? Json(*story.portrait) : "null") +
         ",\n \"opening\": " + Json(story.opening) + ",\n \"photos\": " + photos + "],\n \"note\": " +
         Json(story.note) + "}\n";
}

int Usage() {
  std::cerr << "usage: tobble-story [--stdin | --check] STORY\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view option = argc == 3 ? argv[1] : "";
  const bool fromInput = option == "--stdin", check = option == "--check";
  if (argc != 2 + (fromInput || check) || std::string_view(argv[argc - 1]).empty()) return Usage();
  const std::string path = argv[argc - 1];
  try {
    if (check) {
      linuxos::Photos photos;
      const std::vector<std::string> problems = story::CheckStory(path, photos);
      for (const std::string& problem : problems) std::cerr << problem << "\n";
      if (!problems.empty()) return 1;
    }
    if (!fromInput) {
      std::cout << Json(story::ReadStory(path));
      return 0;
    }
    // One byte past the reader's limit is enough for it to refuse the story as too large.
    std::string bytes;
    std::istreambuf_iterator<char> in(std::cin), end;
    while (in != end && bytes.size() <= story::kMaxFileBytes) bytes += *in++;
    std::cout << Json(story::ParseStory(bytes, path));
  } catch (const story::StoryProblem& problem) {
    std::cerr << problem.what() << "\n";
    return 1;
  }
  return 0;
}
