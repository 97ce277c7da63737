#include "platform/win32/Win32Api.h"

#include "platform/win32/SystemServices.h"

namespace win32 {

std::intptr_t Shell::ShellExecute(platform::WindowHandle owner, const std::string& verb,
                                  const std::string& file, const std::string& parameters,
                                  const std::string& directory, int show) {
  // Empty texts go to the shell as empty strings, never as absent arguments.
  const HINSTANCE result =
      ::ShellExecuteA(reinterpret_cast<HWND>(owner), verb.c_str(), file.c_str(), parameters.c_str(),
                      directory.c_str(), show);
  return reinterpret_cast<std::intptr_t>(result);
}

}  // namespace win32
