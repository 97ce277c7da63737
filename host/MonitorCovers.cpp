#include "host/MonitorCovers.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace host {

namespace {
platform::MonitorService& Monitors() { return platform::Services().Monitors(); }

void AddEdges(std::vector<int>& edges, int from, int length) {
  edges.push_back(from);
  edges.push_back(from + length);
}

// What the monitors show beyond the form, as rectangles that overlap neither the form nor each
// other. Covers and the form both raise themselves whenever something hides a part of them, so
// two of them over one spot would take turns on top for ever, and the slideshow would lose. The
// desktop is cut along every edge into cells; a band's bare cells side by side make one run, and
// a run just like one in the band above lengthens that rectangle.
std::vector<platform::Monitor> BareAreas(const forms::TRect& form,
                                         const std::vector<platform::Monitor>& monitors) {
  std::vector<int> xs, ys;
  AddEdges(xs, form.Left, form.Width);
  AddEdges(ys, form.Top, form.Height);
  for (const platform::Monitor& m : monitors) {
    AddEdges(xs, m.left, m.width);
    AddEdges(ys, m.top, m.height);
  }
  for (auto* edges : {&xs, &ys}) {
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  }
  const auto bare = [&](int x, int y) {
    return !form.Contains(x, y) &&
           std::any_of(monitors.begin(), monitors.end(), [&](const platform::Monitor& m) {
             return forms::TRect{m.left, m.top, m.width, m.height}.Contains(x, y);
           });
  };
  std::vector<platform::Monitor> areas;
  for (std::size_t row = 0; row + 1 < ys.size(); ++row) {
    const int top = ys[row], height = ys[row + 1] - ys[row];
    for (std::size_t column = 0; column + 1 < xs.size();) {
      if (!bare(xs[column], top)) {
        ++column;
        continue;
      }
      const int left = xs[column];
      while (column + 1 < xs.size() && bare(xs[column], top)) ++column;
      const int width = xs[column] - left;
      const auto above = std::find_if(areas.begin(), areas.end(), [&](const platform::Monitor& a) {
        return a.left == left && a.width == width && a.top + a.height == top;
      });
      if (above != areas.end())
        above->height += height;
      else
        areas.push_back(platform::Monitor{left, top, width, height});
    }
  }
  return areas;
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
  const std::vector<platform::Monitor> bare =
      BareAreas(form_.BoundsRect(), Monitors().EnumMonitors());
  std::erase_if(covers_, [&](const Cover& cover) {
    return std::find(bare.begin(), bare.end(), cover.area) == bare.end();
  });
  for (const platform::Monitor& area : bare) {
    const bool covered = std::any_of(covers_.begin(), covers_.end(),
                                     [&](const Cover& cover) { return cover.area == area; });
    if (covered) continue;
    if (auto window = Monitors().CreateCover(area, FormInput()))
      covers_.push_back(Cover{area, std::move(window)});
  }
}

}  // namespace host
