#pragma once
// Choosing a file to open with the system's common file dialog.

#include "platform/Platform.h"

namespace win32 {

class FileDialogs final : public platform::FileDialogService {
 public:
  std::optional<std::string> ChooseFileToOpen(platform::WindowHandle owner,
                                              const std::string& title, const std::string& start,
                                              const std::string& filterName,
                                              const std::vector<std::string>& patterns) override;
};

}  // namespace win32
