#pragma once
// The outputs as monitors, and black overlays over the ones the saver's form leaves bare. A
// Wayland client learns no output's place on the desktop, only its size: the monitors are laid
// side by side in the order the compositor announced them, the first (the saver's) at 0, 0. A
// new output comes last and keeps the others' places, so their covers stay.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/wayland/Connection.h"
#include "platform/linux/wayland/LayerSurface.h"

namespace linuxos {

class OutputCovers final : public platform::MonitorService {
 public:
  explicit OutputCovers(Connection& connection) : connection_(connection) {}
  ~OutputCovers() override { connection_.outputsChanged = nullptr; }
  OutputCovers(const OutputCovers&) = delete;
  OutputCovers& operator=(const OutputCovers&) = delete;

  std::vector<platform::Monitor> EnumMonitors() override;
  // Covers every output but the saver's own that `area` lies on, whole (a layer surface takes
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
  std::map<wl_output*, std::weak_ptr<LayerSurface>> surfaces_;
};

}  // namespace linuxos
