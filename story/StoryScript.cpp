#include "story/StoryScript.h"

namespace story {
namespace {

struct ScriptWriter {
  StoryScript script;
  int width;
  const DrawnWidth& drawn;

  // Named as the built-in script names it, though only `markers` says what a row is.
  void Marker(int page) {
    script.rows.push_back("image" + std::to_string(page));
    script.markers.push_back(page);
  }
  void Text(const std::string& row) {
    script.rows.push_back(row);
    script.markers.push_back(0);
  }
  // The captions of one part of the story, then the rows that clear them away.
  void Part(const std::vector<story::Text>& captions) {
    for (const story::Text& caption : captions)
      for (const std::string& row : CaptionRows(caption.text, width, drawn)) Text(row);
    for (int i = 0; i < kClearingRows; ++i) Text("");
  }
};

}  // namespace

std::optional<int> TitleCopyPage(const Story& story) {
  if (story.photos.size() < kMaxPhotos) return static_cast<int>(kMaxPhotos);
  return std::nullopt;
}

StoryScript ScriptOf(const Story& story, int width, const DrawnWidth& drawn) {
  ScriptWriter writer{{}, width, drawn};
  writer.Marker(TitleCopyPage(story).value_or(1));
  writer.Part(story.opening);
  for (std::size_t i = 0; i < story.photos.size(); ++i) {
    writer.Marker(static_cast<int>(i) + 1);
    writer.Part(story.photos[i].captions);
  }
  if (!story.note.empty()) writer.Part(story.note);
  return std::move(writer.script);
}

}  // namespace story
