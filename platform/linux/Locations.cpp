/*
 * Works out directory and file paths from environment variables, falling back to fixed defaults
 * when a variable is unusable. The XDG variables count only when absolute, and the configuration
 * and state trees otherwise hang below the home directory. Paths are computed afresh on each call,
 * and nothing here creates them or checks that they exist.
 */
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

// The size test keeps the root: "/a//" becomes "/a", but "/" stays "/".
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

std::vector<std::string> SystemConfigDirectoryPaths() {
  const char* listed = std::getenv("XDG_CONFIG_DIRS");
  if (!listed || !*listed) return {"/etc/xdg"};
  std::vector<std::string> directories;
  const std::string text = listed;
  // Empty entries fail `end > start` before `text[start]` is looked at. So "/a/:b::/c" yields "/a"
  // and "/c", and a list with only relative entries yields an empty vector, not the default.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    // A relative entry names no place on its own; the convention ignores it.
    if (end > start && text[start] == '/')
      directories.push_back(WithoutTrailingSlashes(text.substr(start, end - start)));
    start = end + 1;
  }
  return directories;
}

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
