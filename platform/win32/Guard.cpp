// The single-instance guard: a named semaphore that the first copy holds until it ends; the
// system releases it with the process, even after a crash.
#include "platform/win32/Win32Api.h"

#include "platform/win32/SystemServices.h"

namespace win32 {

platform::GuardService::Result Guard::CreateGuard(const std::string& name) {
  HANDLE semaphore = ::CreateSemaphoreA(nullptr, 1, 1, name.c_str());
  // Read at once: nothing may run between the creation and this question.
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  return Result{reinterpret_cast<std::intptr_t>(semaphore), semaphore != nullptr && existed};
}

void Guard::CloseGuard(std::intptr_t handle) { ::CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace win32
