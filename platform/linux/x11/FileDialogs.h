#pragma once
// The file dialog of the modes that show dialogs: the toolkit's own chooser. The saver, its
// preview and anything inside a host have no toolkit, and every choice there is cancelled.

#include "platform/Platform.h"
#include "platform/linux/x11/Session.h"

namespace linuxos {

class FileDialogs final : public platform::FileDialogService {
 public:
  explicit FileDialogs(Session& session) : session_(session) {}
  std::optional<std::string> ChooseFileToOpen(platform::WindowHandle owner,
                                              const std::string& title, const std::string& start,
                                              const std::string& filterName,
                                              const std::vector<std::string>& patterns) override;

 private:
  Session& session_;
};

}  // namespace linuxos
