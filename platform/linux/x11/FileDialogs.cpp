#include "platform/linux/x11/FileDialogs.h"

#include "platform/linux/Toolkit.h"

namespace linuxos {

std::optional<std::string> FileDialogs::ChooseFileToOpen(platform::WindowHandle owner,
                                                         const std::string& title,
                                                         const std::string& start,
                                                         const std::string& filterName,
                                                         const std::vector<std::string>& patterns) {
  if (!session_.GtkStarted() || session_.Host()) return std::nullopt;
  return session_.Gtk().ChooseFileToOpen(owner, title, start, filterName, patterns);
}

}  // namespace linuxos
