#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace posixfs {

// How long a profile read or write waits for another process's lock before it gives up. A
// writer holds it for milliseconds; anyone who can open a shared file can hold it for ever.
inline constexpr std::chrono::milliseconds kProfileLockWait{250};
// A larger profile file is not read (reads give the fallback) nor written: no profile of ours
// comes near it, and parsing what another user appended must not stall us.
inline constexpr std::size_t kProfileSizeLimit = 1 << 20;

// Value of `key` in `section`, or `fallback` when the file, section or key is missing or
// unreadable or larger than kProfileSizeLimit. At most 1023 characters are returned (a 1024-character buffer with its terminator).
// A symbolic link is not followed: it reads as a missing file.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback);

// Writes one key; false when the file cannot be written (the caller raises its error), when a
// name or the value holds a line break or NUL, when `path` is a symbolic link or not a regular
// file, when it is larger than kProfileSizeLimit, or when another writer keeps the file locked
// longer than `lockWait`. A file it creates is noted as ours (see CreatedFiles.h).
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, std::chrono::milliseconds lockWait = kProfileLockWait);

}  // namespace posixfs
