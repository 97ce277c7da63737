#pragma once
// Where the Linux layer keeps what Windows keeps in the registry and the Windows directory.

#include <string>

namespace linuxos {

// ${XDG_CONFIG_HOME:-$HOME/.config}: the user's configuration tree.
std::string ConfigDirectoryPath();
// <configuration tree>/orvane/registry.reg: the per-user registry.
std::string RegistryFilePath();
// $XDG_RUNTIME_DIR when it is set to an absolute path, else empty.
std::string RuntimeDirectoryPath();
// ${XDG_STATE_HOME:-$HOME/.local/state}: where the user's own log lives.
std::string StateDirectoryPath();
// ${ORVANE_WINDOWS_DIR:-/var/lib/orvane}: shared by all users (installed with mode 1777).
std::string WindowsDirectoryPath();

}  // namespace linuxos
