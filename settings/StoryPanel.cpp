// The story choice on the setup panel: which pictures the saver shows, chosen with the
// platform's own file dialog and checked before it is taken.
#include <string>
#include <vector>

#include "forms/Application.h"
#include "host/CommandLine.h"
#include "platform/Platform.h"
#include "settings/StoryChoice.h"
#include "slideshow/MainForm.h"
#include "story/StoryCheck.h"

namespace settings {
namespace {
constexpr int kOwnStory = 1;  // the radio item "My own story:"

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest start of `word`, cut between characters, that fits `width`; at least one
// character, so that a line always takes something.
std::size_t FittingPrefix(const std::string& word, const forms::TFont& font, int width) {
  auto& text = platform::Services().Text();
  std::size_t end = 1;
  while (end < word.size() && Continues(word[end])) ++end;
  for (std::size_t next = end; next < word.size(); end = next) {
    ++next;
    while (next < word.size() && Continues(word[next])) ++next;
    if (text.DrawnWidth(font, word.substr(0, next)) > width) break;
  }
  return end;
}

// `paragraph` broken into lines no wider than `width` in `font`: at spaces, and a word longer
// than a line (a path) between characters.
void Wrap(const std::string& paragraph, const forms::TFont& font, int width,
          std::vector<std::string>& lines) {
  auto& text = platform::Services().Text();
  std::string line;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    const std::size_t space = paragraph.find(' ', at);
    std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? paragraph.size() : space + 1;
    if (word.empty()) continue;
    if (!line.empty() && text.DrawnWidth(font, line + " " + word) <= width) {
      line += " " + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    while (text.DrawnWidth(font, word) > width) {
      const std::size_t cut = FittingPrefix(word, font, width);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
}

// The end of `path` that fits `width`, behind "..." when the start had to go.
std::string FittedPath(const std::string& path, const forms::TFont& font, int width) {
  auto& text = platform::Services().Text();
  std::size_t from = 0;
  while (from < path.size() && text.DrawnWidth(font, (from ? "..." : "") + path.substr(from)) > width) {
    ++from;
    while (from < path.size() && Continues(path[from])) ++from;
  }
  return (from ? "..." : "") + path.substr(from);
}

// A problem as the panel shows it: the story named by its file name, its line number kept.
std::string Shortened(const std::string& problem, const std::string& path) {
  if (problem.rfind(path + ":", 0) != 0) return problem;
  const std::size_t slash = path.find_last_of("/\\");
  return path.substr(slash == std::string::npos ? 0 : slash + 1) + problem.substr(path.size());
}
}  // namespace
}  // namespace settings

namespace slideshow {

void Tfmmain::ShowStoredStory() {
  const auto decided =
      settings::DecideStory(platform::Services().Registry(), host::CommandLineSwitches().story);
  StorySource = decided.source;
  StoryPath = StoryAtShow = decided.value;
  // The administrator's pictures are shown, not offered.
  const bool administered = StorySource == settings::Source::Administrator;
  rgstory->SetEnabled(!administered);
  btChoose->SetEnabled(!administered);
  lbStoryAdministered->SetVisible(administered);
  rgstory->SetItemIndex(StoryPath.empty() ? 0 : settings::kOwnStory);
  lbStoryFile->SetCaption(settings::FittedPath(StoryPath, lbStoryFile->Font(), lbStoryFile->Width()));
  std::vector<std::string> problems;
  if (!StoryPath.empty()) problems = story::CheckStory(StoryPath, platform::Services().Photos());
  ShowStoryProblems(StoryPath, problems);
}

void Tfmmain::btChooseClick(forms::TComponent*) {
  const auto chosen = platform::Services().FileDialogs().ChooseFileToOpen(
      Handle(), "Choose your pet's story", StoryPath, "Story files", {"*.txt"});
  if (!chosen) return;
  const std::vector<std::string> problems = story::CheckStory(*chosen, platform::Services().Photos());
  ShowStoryProblems(*chosen, problems);
  // A story with problems is shown, not taken: the earlier choice stays selected.
  if (!problems.empty()) return;
  StoryPath = *chosen;
  StorySource = settings::Source::User;
  rgstory->SetItemIndex(settings::kOwnStory);
  lbStoryFile->SetCaption(settings::FittedPath(StoryPath, lbStoryFile->Font(), lbStoryFile->Width()));
}

void Tfmmain::ShowStoryProblems(const std::string& path, const std::vector<std::string>& problems) {
  const forms::TFont& font = lbProblem[0]->Font();
  const int width = lbProblem[0]->Width();
  std::vector<std::string> lines;
  for (const std::string& problem : problems)
    settings::Wrap(settings::Shortened(problem, path), font, width, lines);
  if (lines.size() > kProblemLines) {
    lines.resize(kProblemLines);
    lines.back() = "(more problems follow: fix these first)";
  }
  for (int i = 0; i < kProblemLines; ++i) {
    const bool shown = static_cast<std::size_t>(i) < lines.size();
    lbProblem[i]->SetCaption(shown ? lines[i] : "");
    lbProblem[i]->SetVisible(shown);
  }
}

void Tfmmain::OkStoryChoice() {
  if (StorySource == settings::Source::Administrator) return;
  // Only a change made here is stored: the story the panel opened with stays where it came from
  // (a switch, the system's default, the user's own value), problems and all. A story chosen
  // here has none: one with problems is never taken.
  const std::string chosen = rgstory->ItemIndex() == settings::kOwnStory ? StoryPath : "";
  if (chosen == StoryAtShow) return;
  try {
    settings::SaveStoryChoice(platform::Services().Registry(), chosen);
  } catch (const platform::RegistryError& e) {
    forms::Application->ShowException(e.what());
  }
}

}  // namespace slideshow
