// The screen-saver password services of the system: the user's setting in the registry, the
// verifier in "PASSWORD.CPL" and the provider in "MPR.DLL". The libraries are loaded by their full
// system-directory path (never by a search that a planted file could answer) and released after
// each call; a missing library or function means the service is absent.
#include "platform/win32/Win32Api.h"

#include "platform/win32/Handles.h"
#include "platform/win32/SystemServices.h"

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

// Only a key or value that is not there is "no password"; one that is there but cannot be read
// leaves the decision to the latch.
platform::PasswordSetting ReadSetting() {
  UniqueKey key;
  const LONG opened =
      ::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, key.Out());
  if (opened == ERROR_FILE_NOT_FOUND) return platform::PasswordSetting::Off;
  if (opened != ERROR_SUCCESS) return platform::PasswordSetting::Unreadable;
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG status = ::RegQueryValueExA(key.Get(), "ScreenSaveUsePassword", nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size);
  if (status == ERROR_FILE_NOT_FOUND) return platform::PasswordSetting::Off;
  // A value that is there but not a 32-bit number (too long for one, or of another type) still
  // asks for the password: when in doubt, the saver stays locked.
  if (status == ERROR_MORE_DATA) return platform::PasswordSetting::On;
  if (status != ERROR_SUCCESS) return platform::PasswordSetting::Unreadable;
  if (type != REG_DWORD || size != sizeof value) return platform::PasswordSetting::On;
  return value != 0 ? platform::PasswordSetting::On : platform::PasswordSetting::Off;
}
}  // namespace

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
