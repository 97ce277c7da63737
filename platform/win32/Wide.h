#pragma once
// UTF-8, the program's text everywhere, as the UTF-16 the system's wide calls take.

#include "platform/win32/Win32Api.h"

#include <string>

namespace win32 {

inline std::wstring Wide(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

}  // namespace win32
