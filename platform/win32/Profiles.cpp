// Profile (INI) files through the system's own functions; a bare file name lands in the Windows
// directory by the system's rule.
#include "platform/win32/Win32Api.h"

#include "platform/win32/SystemServices.h"

namespace win32 {

namespace {
// Values are read through a buffer of this many characters, terminator included.
constexpr DWORD kValueBuffer = 1024;
}  // namespace

std::string Profiles::GetString(const std::string& file, const std::string& section,
                                const std::string& key, const std::string& fallback) {
  char buffer[kValueBuffer] = {};
  const DWORD length = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(),
                                                  buffer, kValueBuffer, file.c_str());
  return std::string(buffer, length);
}

bool Profiles::WriteString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) {
  return ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

}  // namespace win32
