#include "platform/linux/dummy/DummyDriver.h"

namespace linuxos {

DummyDriver::DummyDriver(const DriverStart& start)
    : host_(start.host), dialogs_(start.dialogs) {
  // A run ends when its scripted input has been played, as a test would otherwise wait forever.
  screen_.loopDeadlineMs = 60 * 1000;
}

bool DummyDriver::ShowReport(const std::string& message) {
  if (!dialogs_ || host_) return false;
  screen_.MessageBox(message, screen_.windows[screen_.ApplicationWindow()].caption);
  return true;
}

}  // namespace linuxos
