// The headless file dialog: answers a test scripted, and a record of what each dialog offered.
#include "platform/headless/Headless.h"

namespace headless {

std::optional<std::string> HeadlessPlatform::ChooseFileToOpen(
    platform::WindowHandle owner, const std::string& title, const std::string& start,
    const std::string& filterName, const std::vector<std::string>& patterns) {
  std::string offered;
  for (const std::string& pattern : patterns) offered += (offered.empty() ? "" : ";") + pattern;
  Record("ChooseFileToOpen(" + std::to_string(owner) + ", " + title + ", " + start + ", " +
         filterName + " " + offered + ")");
  if (fileDialogAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = fileDialogAnswers.front();
  fileDialogAnswers.pop_front();
  return answer;
}

}  // namespace headless
