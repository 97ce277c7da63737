#pragma once
// Where the Linux layer keeps what Windows keeps in the registry and the Windows directory.

#include <string>
#include <vector>

namespace linuxos {

// ${XDG_CONFIG_HOME:-$HOME/.config}: the user's configuration tree.
std::string ConfigDirectoryPath();
// <configuration tree>/orvane/registry.reg: the per-user registry.
std::string RegistryFilePath();
// $XDG_CONFIG_DIRS (its absolute entries; /etc/xdg when it is unset or empty): the system's
// configuration trees, the one that counts most first.
std::vector<std::string> SystemConfigDirectoryPaths();
// <system configuration tree>/orvane/defaults.reg: the system's defaults under the user's own.
inline constexpr const char* kSystemDefaultsFile = "orvane/defaults.reg";
// <system configuration tree>/orvane/mandatory.reg: the administrator's values over the user's.
inline constexpr const char* kMandatoryFile = "orvane/mandatory.reg";
// $XDG_RUNTIME_DIR when it is set to an absolute path, else empty.
std::string RuntimeDirectoryPath();
// ${XDG_STATE_HOME:-$HOME/.local/state}: where the user's own log lives.
std::string StateDirectoryPath();
// ${ORVANE_WINDOWS_DIR:-/var/lib/orvane}: shared by all users (installed with mode 1777).
std::string WindowsDirectoryPath();

}  // namespace linuxos
