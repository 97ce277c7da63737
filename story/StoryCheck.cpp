#include "story/StoryCheck.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "story/Story.h"

namespace story {

namespace {
namespace fs = std::filesystem;
using Status = platform::DecodedPhoto::Status;

// Why a photo the decoder could not open cannot be read, said as make pet says it.
std::string WhyUnreadable(const Photo& photo) {
  const fs::path file(std::u8string(photo.path.begin(), photo.path.end()));
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status))
    return "was not found (looked for " + photo.path + "); paths are relative to the story's folder";
  if (fs::is_directory(status)) return "is a folder; name a photo file";
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  std::string reason = in ? "the system gives no reason" : std::generic_category().message(errno);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] += 'a' - 'A';
  return "cannot be read: " + reason;
}

// What is wrong with a photo the decoder refused, and what to do; empty when it decoded.
std::string PhotoProblem(const Photo& photo, Status status) {
  switch (status) {
    case Status::Ok: return "";
    case Status::Unreadable: return WhyUnreadable(photo);
    case Status::NotAPicture:
      return "is not in a format the imaging library reads; save it as JPEG or PNG";
    case Status::TooLarge: return "is far too large to be a photo; save a smaller copy";
    case Status::Damaged: return "is damaged or cut short; export it again";
  }
  return "";
}
}  // namespace

std::vector<std::string> CheckStory(const std::string& path, platform::PhotoService& photos) {
  Story story;
  try {
    story = ReadStory(path);
  } catch (const StoryProblem& problem) {
    return {problem.what()};
  }
  std::vector<const Photo*> shown;
  if (story.portrait) shown.push_back(&*story.portrait);
  for (const Photo& photo : story.photos) shown.push_back(&photo);

  // A photo named on several lines is decoded once and reported on each.
  std::map<std::string, Status> decoded;
  std::vector<std::string> problems;
  for (const Photo* photo : shown) {
    auto found = decoded.find(photo->path);
    if (found == decoded.end()) {
      const platform::DecodedPhoto result =
          photos.DecodePhoto(photo->path, kCheckWidth, kCheckHeight, platform::PhotoFit::Fit);
      found = decoded.emplace(photo->path, result.status).first;
    }
    if (const std::string what = PhotoProblem(*photo, found->second); !what.empty())
      problems.push_back(path + ":" + std::to_string(photo->line) + ": the photo \"" +
                         photo->written + "\" " + what);
  }
  return problems;
}

}  // namespace story
