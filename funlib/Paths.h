#pragma once
// Path utilities of the utility library, and the two paths it settles once at start-up.
//
// A path is in one of two forms, told by the platform's separator: the Windows form (drive
// letter, ":\", "\" between components) or the POSIX form ("/" as the root and the separator).
// The rules are written once and take the form as a parameter.

#include <functional>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace funlib {

// The executable's long path and the Windows directory (ending in a separator); each empty when
// it could not be found. Set by InitializePaths, emptied by FinalizePaths.
extern std::string ExePath;
extern std::string WindowsDir;

// `path` itself when it is empty or already ends in `separator`, else with one `separator` added.
std::string AddTrailingBackslash(const std::string& path, char separator = '\\');

// The Windows directory with a trailing separator, or empty when the system cannot say.
std::string GetWindowsDir();

// The first directory entry matching a search pattern, as the file system stores it.
using DirectoryLookup = std::function<std::optional<platform::DirEntry>(const std::string&)>;

// Rewrites an existing absolute path with the names stored on disk (long names, stored case,
// upper-case drive letter): a directory comes back ending in the separator, a file without.
// Empty when the path is not absolute in its form or names nothing that exists.
std::string ExpandLongPath(const std::string& path, char separator, const DirectoryLookup& lookup);
// The same on the platform's file system, in the platform's form.
std::string ExpandLongPath(const std::string& path);

// The unit's start-up and finalisation.
void InitializePaths();
void FinalizePaths();

}  // namespace funlib
