#pragma once
// The monitors as the X server's RandR lists them (the primary one's top left is the desktop's
// 0, 0), black cover windows over them, and the server's word that the screen changed.

#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/x11/Session.h"

namespace linuxos {

class Monitors final : public platform::MonitorService {
 public:
  explicit Monitors(Session& session) : session_(session) {}
  ~Monitors() override;
  Monitors(const Monitors&) = delete;
  Monitors& operator=(const Monitors&) = delete;

  // Hosted, the one monitor is the host's window.
  std::vector<platform::Monitor> EnumMonitors() override;
  std::unique_ptr<platform::CoverWindow> CreateCover(const platform::Monitor& area,
                                                     platform::CoverInput input) override;
  void WatchDisplayChanges(std::function<void()> changed) override;

 private:
  void OnRootEvent(union _XEvent& event);

  Session& session_;
  std::function<void()> changed_;
  int screenChangeEvent_ = 0;  // 0 until the watch starts
};

}  // namespace linuxos
