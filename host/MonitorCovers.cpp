#include "host/MonitorCovers.h"

#include <algorithm>

namespace host {

namespace {
platform::MonitorService& Monitors() { return platform::Services().Monitors(); }

bool Overlap(const forms::TRect& form, const platform::Monitor& monitor) {
  return form.Left < monitor.left + monitor.width && monitor.left < form.Left + form.Width &&
         form.Top < monitor.top + monitor.height && monitor.top < form.Top + form.Height;
}
}  // namespace

MonitorCovers::MonitorCovers(forms::TForm& form) : form_(form) {
  Refresh();
  Monitors().WatchDisplayChanges([this] { Refresh(); });
}

MonitorCovers::~MonitorCovers() { Monitors().WatchDisplayChanges(nullptr); }

platform::CoverInput MonitorCovers::FormInput() {
  // The form measures the pointer from its own client origin, also beyond its edges: one origin
  // for the first position seen, on whichever monitor, and the same 5-pixel rule everywhere.
  return platform::CoverInput{
      [this](char key) { form_.KeyPress(key); },
      [this](int x, int y) { form_.MouseMove(x - form_.Left(), y - form_.Top()); }};
}

void MonitorCovers::Refresh() {
  const forms::TRect form = form_.BoundsRect();
  std::vector<platform::Monitor> bare;
  for (const platform::Monitor& monitor : Monitors().EnumMonitors())
    if (!Overlap(form, monitor) && std::find(bare.begin(), bare.end(), monitor) == bare.end())
      bare.push_back(monitor);
  std::erase_if(covers_, [&](const Cover& cover) {
    return std::find(bare.begin(), bare.end(), cover.area) == bare.end();
  });
  for (const platform::Monitor& monitor : bare) {
    const bool covered = std::any_of(covers_.begin(), covers_.end(),
                                     [&](const Cover& cover) { return cover.area == monitor; });
    if (covered) continue;
    if (auto window = Monitors().CreateCover(monitor, FormInput()))
      covers_.push_back(Cover{monitor, std::move(window)});
  }
}

}  // namespace host
