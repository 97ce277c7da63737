#pragma once
// The outputs as monitors, and black overlays over the ones the saver's form leaves bare. A
// Wayland client learns no output's place on the desktop, only its size: the monitors are laid
// side by side in the order the compositor announced them, the first (the saver's) at 0, 0, and
// each keeps its place while it stays (see Output::left). An output that comes or goes moves no
// other, so no other's cover is made again: none is ever left bare for a moment.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/LaterCall.h"
#include "platform/linux/wayland/Connection.h"
#include "platform/linux/wayland/OutputSurface.h"

namespace linuxos {

class OutputCovers final : public platform::MonitorService {
 public:
  explicit OutputCovers(Connection& connection) : connection_(connection) {}
  ~OutputCovers() override { connection_.outputsChanged = nullptr; }
  OutputCovers(const OutputCovers&) = delete;
  OutputCovers& operator=(const OutputCovers&) = delete;

  std::vector<platform::Monitor> EnumMonitors() override;
  // Covers every output but the saver's own that `area` lies on, whole (an output surface takes
  // a whole output); nullptr when there is none.
  std::unique_ptr<platform::CoverWindow> CreateCover(const platform::Monitor& area,
                                                     platform::CoverInput input) override;
  void WatchDisplayChanges(std::function<void()> changed) override {
    connection_.outputsChanged = std::move(changed);
  }

 private:
  Connection& connection_;
  // Each output's black surface while a cover holds it: an output met by several bare areas
  // gets one.
  std::map<wl_output*, std::weak_ptr<OutputSurface>> surfaces_;
  // The surfaces of covers just closed, kept until the loop is idle: when the monitors change,
  // the covers of the areas that changed shape close and new ones open, and an output they
  // share keeps its surface, never bare for a moment.
  std::vector<std::shared_ptr<OutputSurface>> parting_;
  LaterCall release_{G_PRIORITY_DEFAULT_IDLE, [this] { parting_.clear(); }};
};

}  // namespace linuxos
