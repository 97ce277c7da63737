// A stand-in for the system's screen-saver password verifier, which Wine does not have. The tests
// copy it into the prefix's system folder as PASSWORD.CPL, where the screen saver looks for it.
// Each question is counted in "asked.txt" beside this file; the answer is yes while "accept"
// exists beside it, no otherwise.

#include <windows.h>

#include <string>

namespace {

std::wstring BesideThisFile(HMODULE self, const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

HMODULE ThisModule() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &self);
  return self;
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND) {
  const HMODULE self = ThisModule();
  const HANDLE log = CreateFileW(BesideThisFile(self, L"asked.txt").c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
  if (log != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(log, "asked\n", 6, &written, nullptr);
    CloseHandle(log);
  }
  return GetFileAttributesW(BesideThisFile(self, L"accept").c_str()) != INVALID_FILE_ATTRIBUTES;
}
