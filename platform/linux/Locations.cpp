#include "platform/linux/Locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace linuxos {

namespace {
// An environment value that is set, not empty and an absolute path (the XDG rule).
const char* AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

std::string HomeDirectory() {
  if (const char* home = AbsoluteFromEnvironment("HOME")) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}
}  // namespace

std::string ConfigDirectoryPath() {
  const char* config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  return WithoutTrailingSlashes(config ? std::string(config) : HomeDirectory() + "/.config");
}

std::string RegistryFilePath() { return ConfigDirectoryPath() + "/orvane/registry.reg"; }

std::string RuntimeDirectoryPath() {
  const char* runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
  return runtime ? WithoutTrailingSlashes(runtime) : "";
}

std::string StateDirectoryPath() {
  const char* state = AbsoluteFromEnvironment("XDG_STATE_HOME");
  return WithoutTrailingSlashes(state ? std::string(state) : HomeDirectory() + "/.local/state");
}

std::string WindowsDirectoryPath() {
  const char* configured = std::getenv("ORVANE_WINDOWS_DIR");
  return WithoutTrailingSlashes(configured && *configured ? configured : "/var/lib/orvane");
}

}  // namespace linuxos
