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

fs::path FileOf(const Photo& photo) { return fs::path(std::u8string(photo.path.begin(), photo.path.end())); }

// What keeps the file named for a photo from being opened as one, said as make pet says it;
// empty for a file the decoder may try. A pipe or a device is never opened: reading one could
// wait for ever, and the dialog with it.
std::string NotAPhotoFile(const Photo& photo) {
  std::error_code error;
  const fs::file_status status = fs::status(FileOf(photo), error);
  if (!fs::exists(status))
    return "was not found (looked for " + photo.path + "); paths are relative to the story's folder";
  if (fs::is_directory(status)) return "is a folder; name a photo file";
  if (!fs::is_regular_file(status)) return "is not a file (a pipe or a device); name a photo file";
  return "";
}

// Why a file the decoder could not open cannot be read.
std::string WhyUnreadable(const Photo& photo) {
  if (std::string what = NotAPhotoFile(photo); !what.empty()) return what;  // gone meanwhile
  errno = 0;
  std::ifstream in(FileOf(photo), std::ios::binary);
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

  // A photo named on several lines is looked at once and reported on each.
  std::map<std::string, std::string> found;
  std::vector<std::string> problems;
  for (const Photo* photo : shown) {
    auto known = found.find(photo->path);
    if (known == found.end()) {
      std::string what = NotAPhotoFile(*photo);
      if (what.empty())
        what = PhotoProblem(*photo, photos.DecodePhoto(photo->path, kCheckWidth, kCheckHeight,
                                                       platform::PhotoFit::Fit)
                                        .status);
      known = found.emplace(photo->path, std::move(what)).first;
    }
    if (!known->second.empty())
      problems.push_back(path + ":" + std::to_string(photo->line) + ": the photo \"" +
                         photo->written + "\" " + known->second);
  }
  return problems;
}

}  // namespace story
