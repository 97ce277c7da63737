#pragma once
// GTK's own file chooser, opening one file, over the dialog that asked for it.

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace linuxos {

class GtkToolkit;

// As FileDialogService::ChooseFileToOpen: the chosen path, or nullopt when cancelled.
std::optional<std::string> ChooseFileToOpen(GtkToolkit& toolkit, platform::WindowHandle owner,
                                            const std::string& title, const std::string& start,
                                            const std::string& filterName,
                                            const std::vector<std::string>& patterns);

}  // namespace linuxos
