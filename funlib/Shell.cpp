/*
 * Hands an open request to the platform's shell on behalf of the application's window.
 */
#include "funlib/Shell.h"

#include "forms/Application.h"
#include "platform/Platform.h"

namespace funlib {

bool ShellOpen(const std::string& fileName, const std::string& parameters,
               const std::string& directory) {
  const std::intptr_t result = platform::Services().Shell().ShellExecute(
      forms::Application->Handle(), "open", fileName, parameters, directory,
      platform::SW_SHOWNORMAL);
  // ShellExecute reports errors as values up to 32.
  return result > 32;
}

}  // namespace funlib
