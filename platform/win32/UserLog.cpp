#include "platform/win32/UserLog.h"

#include "platform/win32/Win32Api.h"
#include <shlobj.h>

#include <cstdio>

#include "platform/win32/Handles.h"
#include "platform/win32/Utf16.h"

namespace win32 {

void AppendToUserLog(const std::string& line) {
  wchar_t local[MAX_PATH];
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, local)))
    return;
  const std::wstring folder = std::wstring(local) + L"\\Orvane";
  ::CreateDirectoryW(folder.c_str(), nullptr);  // already there is as good
  const HANDLE opened =
      ::CreateFileW((folder + L"\\tobble-screensaver.log").c_str(), FILE_APPEND_DATA,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return;
  const UniqueHandle file(opened);
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u [%lu] ", now.wYear,
                now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                ::GetCurrentProcessId());
  std::string entry = stamp;
  for (const char c : line) entry += c == '\n' || c == '\r' ? ' ' : c;
  entry += "\r\n";
  // One write, so lines of two copies never interleave.
  DWORD written = 0;
  ::WriteFile(file.Get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
}

}  // namespace win32
