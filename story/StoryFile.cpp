// Reading a story file from disk. The standard library's file calls take the path as UTF-8
// through std::u8string, so a story in a folder named in any language opens on Windows too.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "story/Story.h"

namespace story {
namespace {
namespace fs = std::filesystem;

// Why the file at `path` cannot be opened, in words for the message.
std::string WhyUnreadable(const fs::path& path, int error) {
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) return "it is a folder";
  if (error != 0) return std::generic_category().message(error);
  return "the system gives no reason";
}

}  // namespace

Story ReadStory(const std::string& path) {
  const fs::path file(std::u8string(path.begin(), path.end()));
  std::error_code error;
  if (!fs::exists(file, error) && !error) throw StoryProblem(path + ": there is no story file here");
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in || fs::is_directory(file, error)) {
    throw StoryProblem(path + ": the story file cannot be read (" + WhyUnreadable(file, errno) + ")");
  }
  // One byte past the limit is enough to tell that the file is over it.
  std::string bytes(kMaxFileBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw StoryProblem(path + ": the story file cannot be read (reading it failed)");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return ParseStory(bytes, path);
}

}  // namespace story
