#include "platform/linux/wayland/OutputCovers.h"

#include "platform/linux/wayland/LayerSurface.h"

namespace linuxos {

namespace {
class OutputCover final : public platform::CoverWindow {
 public:
  OutputCover(Connection& connection, wl_output* output, const platform::Monitor& area,
              platform::CoverInput input)
      : input_(std::move(input)),
        surface_(connection, output,
                 SurfaceInput{[this](unsigned c) {
                                if (input_.keyPress) input_.keyPress(static_cast<char>(c));
                              },
                              [this, area](int x, int y) {
                                if (input_.mouseMove) input_.mouseMove(area.left + x, area.top + y);
                              }},
                 // A new picture is black: the configure shows it as it is.
                 [](int, int) {}) {}

 private:
  platform::CoverInput input_;
  LayerSurface surface_;
};
}  // namespace

std::vector<platform::Monitor> OutputCovers::EnumMonitors() {
  std::vector<platform::Monitor> monitors;
  int left = 0;
  for (const Output* output : connection_.Outputs()) {
    monitors.push_back(platform::Monitor{left, 0, output->width, output->height});
    left += output->width;
  }
  return monitors;
}

std::unique_ptr<platform::CoverWindow> OutputCovers::CreateCover(const platform::Monitor& area,
                                                                 platform::CoverInput input) {
  const std::vector<platform::Monitor> monitors = EnumMonitors();
  const std::vector<const Output*> outputs = connection_.Outputs();
  // The first output is the saver form's own.
  for (std::size_t i = 1; i < monitors.size(); ++i)
    if (monitors[i] == area)
      return std::make_unique<OutputCover>(connection_, outputs[i]->output, area, std::move(input));
  return nullptr;
}

}  // namespace linuxos
