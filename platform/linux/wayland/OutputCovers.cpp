#include "platform/linux/wayland/OutputCovers.h"

#include "platform/linux/wayland/OutputSurface.h"

namespace linuxos {

namespace {
using Surfaces = std::vector<std::shared_ptr<OutputSurface>>;

bool Meet(const platform::Monitor& a, const platform::Monitor& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

// The surfaces over the outputs an area lies on, shared with the other areas on them.
class OutputCover final : public platform::CoverWindow {
 public:
  explicit OutputCover(std::function<void(Surfaces)> part) : part_(std::move(part)) {}
  ~OutputCover() override { part_(std::move(surfaces)); }
  Surfaces surfaces;

 private:
  std::function<void(Surfaces)> part_;
};
}  // namespace

std::vector<platform::Monitor> OutputCovers::EnumMonitors() {
  std::vector<platform::Monitor> monitors;
  for (const Output* output : connection_.Outputs())
    monitors.push_back(platform::Monitor{output->left, 0, output->width, output->height});
  return monitors;
}

std::unique_ptr<platform::CoverWindow> OutputCovers::CreateCover(const platform::Monitor& area,
                                                                 platform::CoverInput input) {
  const std::vector<platform::Monitor> monitors = EnumMonitors();
  const std::vector<const Output*> outputs = connection_.Outputs();
  std::erase_if(surfaces_, [](const auto& entry) { return entry.second.expired(); });
  auto cover = std::make_unique<OutputCover>([this](Surfaces surfaces) {
    for (auto& surface : surfaces) parting_.push_back(std::move(surface));
    release_.WhenIdle();
  });
  // The first output is the saver form's own.
  for (std::size_t i = 1; i < monitors.size(); ++i) {
    if (!Meet(monitors[i], area)) continue;
    std::shared_ptr<OutputSurface> surface = surfaces_[outputs[i]->output].lock();
    if (!surface) {
      // The pointer's place on the output counts from the output's corner on the desktop. The
      // input is the form's, the same for every cover.
      const platform::Monitor monitor = monitors[i];
      SurfaceInput routed{[input](unsigned c) {
                            if (input.keyPress) input.keyPress(static_cast<char>(c));
                          },
                          [input, monitor](int x, int y) {
                            if (input.mouseMove) input.mouseMove(monitor.left + x, monitor.top + y);
                          }};
      // A new picture is black: the configure shows it as it is.
      surface = std::make_shared<OutputSurface>(connection_, outputs[i]->output, std::move(routed),
                                               [](int, int) {});
      surfaces_[outputs[i]->output] = surface;
    }
    cover->surfaces.push_back(std::move(surface));
  }
  if (cover->surfaces.empty()) return nullptr;
  return cover;
}

}  // namespace linuxos
