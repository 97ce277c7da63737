#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace posixfs {

// How long a profile write waits for another writer's lock before it fails.
inline constexpr std::chrono::milliseconds kProfileLockWait{3000};

// Value of `key` in `section`, or `fallback` when the file, section or key is missing or
// unreadable. At most 1023 characters are returned (a 1024-character buffer with its terminator).
// A symbolic link is not followed: it reads as a missing file.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback);

// Writes one key; false when the file cannot be written (the caller raises its error), when a
// name or the value holds a line break or NUL, when `path` is a symbolic link or not a regular
// file, or when another writer keeps the file locked longer than `lockWait`.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, std::chrono::milliseconds lockWait = kProfileLockWait);

}  // namespace posixfs
