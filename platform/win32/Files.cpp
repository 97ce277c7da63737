// The executable's path, the Windows directory and the first match of a directory search.
#include "platform/win32/Win32Api.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/Handles.h"
#include "platform/win32/SystemServices.h"

namespace win32 {

namespace {
// MAX_PATH and its terminator: the buffer size the path utilities are written for.
constexpr DWORD kPathBuffer = 261;
}  // namespace

std::string Files::ModuleFileName() {
  char buffer[kPathBuffer] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, buffer, kPathBuffer);
  return std::string(buffer, std::min<DWORD>(length, kPathBuffer));
}

std::optional<std::string> Files::WindowsDirectory() {
  char buffer[kPathBuffer] = {};
  const UINT length = ::GetWindowsDirectoryA(buffer, kPathBuffer);
  if (static_cast<int>(length) <= 0) return std::nullopt;
  // Only what lies before the first zero byte counts, whatever length was reported.
  return std::string(buffer, ::strnlen(buffer, kPathBuffer));
}

std::optional<platform::DirEntry> Files::FindFirst(const std::string& pattern) {
  WIN32_FIND_DATAA found{};
  const UniqueFind search(::FindFirstFileA(pattern.c_str(), &found));
  if (!search) return std::nullopt;
  return platform::DirEntry{found.cFileName,
                            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

}  // namespace win32
