#include "funlib/Paths.h"

#include <algorithm>
#include <cstddef>

namespace funlib {

std::string ExePath;
std::string WindowsDir;

namespace {

// The buffer the Windows directory query fills.
constexpr std::size_t kPathBuffer = 261;

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The root a path must start with, as the expansion writes it: "X:\" with the drive letter
// upper-cased in the Windows form, "/" in the POSIX form. nullopt when the path has none.
std::optional<std::string> RootOf(const std::string& path, char separator) {
  if (separator == '\\') {
    if (path.size() < 3 || path.find(":\\") != 1) return std::nullopt;
    return UpperAscii(path.substr(0, 3));
  }
  if (path.empty() || path[0] != separator) return std::nullopt;
  return std::string(1, separator);
}

}  // namespace

std::string AddTrailingBackslash(const std::string& path, char separator) {
  if (path.empty() || path.back() == separator) return path;
  return path + separator;
}

std::string GetWindowsDir() {
  const std::optional<std::string> reported = platform::Services().Files().WindowsDirectory();
  if (!reported) return {};
  const std::string text = reported->substr(0, std::min(reported->find('\0'), kPathBuffer));
  return AddTrailingBackslash(text, platform::Services().Files().PathSeparator());
}

std::string ExpandLongPath(const std::string& path, char separator, const DirectoryLookup& lookup) {
  const std::optional<std::string> root = RootOf(path, separator);
  if (!root) return {};
  // The root alone is taken as it is, even for a drive that does not exist.
  std::string built = *root;
  if (path.size() == built.size()) return built;

  std::size_t start = built.size();
  for (;;) {
    const std::size_t end = std::min(path.find(separator, start), path.size());
    // A pattern that ends in the separator matches nothing: two separators in a row name nothing.
    if (end == start) return {};
    const std::optional<platform::DirEntry> entry = lookup(built + path.substr(start, end - start));
    if (!entry) return {};
    if (!entry->isDirectory) {
      // A file must be the last component, with nothing after it, not even a separator.
      return end == path.size() ? built + entry->name : std::string();
    }
    built += entry->name;
    built += separator;
    if (end + 1 >= path.size()) return built;
    start = end + 1;
  }
}

std::string ExpandLongPath(const std::string& path) {
  auto& files = platform::Services().Files();
  return ExpandLongPath(path, files.PathSeparator(),
                        [&files](const std::string& pattern) { return files.FindFirst(pattern); });
}

void InitializePaths() {
  ExePath = ExpandLongPath(platform::Services().Files().ModuleFileName());
  WindowsDir = ExpandLongPath(GetWindowsDir());
}

void FinalizePaths() {
  ExePath.clear();
  WindowsDir.clear();
}

}  // namespace funlib
