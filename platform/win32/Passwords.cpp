// The screen-saver password services of the system: the setting in the registry, the
// verifier in "PASSWORD.CPL" and the provider in "MPR.DLL". The libraries are loaded by their full
// system-directory path (never by a search that a planted file could answer) and released after
// each call; a missing library or function means the service is absent.
#include "platform/win32/Win32Api.h"

#include "platform/win32/Handles.h"
#include "platform/win32/SystemServices.h"
#include "settings/PasswordSetting.h"

namespace win32 {

namespace {
constexpr UINT kSystemDirBuffer = 260;

UniqueLibrary LoadSystemLibrary(const char* fileName) {
  char buffer[kSystemDirBuffer] = {};
  const UINT length = ::GetSystemDirectoryA(buffer, kSystemDirBuffer);
  if (length == 0 || length >= kSystemDirBuffer) return UniqueLibrary();
  std::string path(buffer, length);
  if (path.back() != '\\') path += '\\';
  path += fileName;
  return UniqueLibrary(::LoadLibraryA(path.c_str()));
}

template <class Function>
Function* Export(const UniqueLibrary& library, const char* name) {
  return reinterpret_cast<Function*>(
      reinterpret_cast<void*>(::GetProcAddress(library.Get(), name)));
}

using VerifyScreenSavePwdFn = BOOL WINAPI(HWND);
using PwdChangePasswordFn = DWORD WINAPI(LPCSTR, HWND, DWORD, DWORD);
}  // namespace

platform::PasswordSetting Passwords::ReadSetting() { return settings::ReadPasswordSetting(registry_); }

void Passwords::LockStarting() { latch_.Start(ReadSetting()); }

bool Passwords::PasswordRequired() { return latch_.Required(ReadSetting()); }

std::optional<bool> Passwords::VerifyPassword(platform::WindowHandle owner) {
  const UniqueLibrary library = LoadSystemLibrary("PASSWORD.CPL");
  if (!library) return std::nullopt;
  auto* verify = Export<VerifyScreenSavePwdFn>(library, "VerifyScreenSavePwd");
  if (!verify) return std::nullopt;
  return verify(reinterpret_cast<HWND>(owner)) != FALSE;
}

bool Passwords::ChangePassword(platform::WindowHandle owner) {
  const UniqueLibrary library = LoadSystemLibrary("MPR.DLL");
  if (!library) return false;
  auto* change = Export<PwdChangePasswordFn>(library, "PwdChangePasswordA");
  if (!change) return false;
  change("SCRSAVE", reinterpret_cast<HWND>(owner), 0, 0);
  return true;
}

}  // namespace win32
