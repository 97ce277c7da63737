// HKEY_CURRENT_USER as the registry-backed profile object uses it, and the policies over it: keys
// opened per call and closed on return, text written as REG_SZ, values of any type read with
// their type. Names and text go through the wide calls, so a value in any language (a story's
// path) is kept as written; ASCII text, the speed's, is stored the same either way.
#include "platform/win32/Win32Api.h"

#include <cstring>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/SystemServices.h"
#include "platform/win32/Utf16.h"

namespace win32 {

namespace {
// An administrator's values for the program, every one directly in this key by the name of the
// user's value it stands in for, under HKEY_LOCAL_MACHINE for every user and under
// HKEY_CURRENT_USER for one.
constexpr const char* kPolicyKey = "Software\\Policies\\Orvane\\Tobble screen saver";

UniqueKey CreateOrOpenKey(const std::string& key) {
  UniqueKey created;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, created.Out(), nullptr) != ERROR_SUCCESS)
    throw platform::RegistryError("Failed to create key " + key);
  return created;
}

// The text of REG_SZ data (UTF-16): up to its terminator, which a writer may have left out, as
// may it leave an odd byte at the end.
std::string TextOf(const std::vector<char>& data) {
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  if (const auto end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
  return Utf8(text);
}

platform::RegValue ValueOf(DWORD type, const std::vector<char>& data) {
  platform::RegValue value;
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      value.type = platform::RegType::String;
      value.text = TextOf(data);
      break;
    case REG_DWORD:
      if (data.size() == sizeof(DWORD)) {
        value.type = platform::RegType::Dword;
        value.dword = *reinterpret_cast<const DWORD*>(data.data());
        break;
      }
      [[fallthrough]];
    default:
      value.type = platform::RegType::Other;
      break;
  }
  return value;
}

// A value read without creating anything: only a key or value that is not there is absent.
// `access` adds the view of the registry to read.
platform::RegReading Read(HKEY root, const std::string& key, const std::string& name,
                          REGSAM access) {
  using Status = platform::RegReading::Status;
  UniqueKey opened;
  const LONG status = ::RegOpenKeyExW(root, Wide(key).c_str(), 0, KEY_READ | access, opened.Out());
  if (status == ERROR_FILE_NOT_FOUND) return {Status::Absent, {}};
  if (status != ERROR_SUCCESS) return {Status::Unreadable, {}};
  // The value may grow between the size query and the read; ask again until it fits.
  const std::wstring wideName = Wide(name);
  DWORD type = 0, size = 0;
  std::vector<char> data;
  for (;;) {
    LONG queried =
        ::RegQueryValueExW(opened.Get(), wideName.c_str(), nullptr, &type, nullptr, &size);
    if (queried == ERROR_SUCCESS) {
      data.assign(size, '\0');
      queried = ::RegQueryValueExW(opened.Get(), wideName.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(data.data()), &size);
    }
    if (queried == ERROR_MORE_DATA) continue;
    if (queried == ERROR_FILE_NOT_FOUND) return {Status::Absent, {}};
    if (queried != ERROR_SUCCESS) return {Status::Unreadable, {}};
    data.resize(size);
    return {Status::Found, ValueOf(type, data)};
  }
}
}  // namespace

void Registry::CreateKey(const std::string& key) { CreateOrOpenKey(key); }

platform::RegReading Registry::ReadValue(platform::RegLayer layer, const std::string& key,
                                         const std::string& name) {
  switch (layer) {
    // Policies live in the system's own view of the registry, which a 32-bit program on a 64-bit
    // system must ask for.
    case platform::RegLayer::MachinePolicy:
      return Read(HKEY_LOCAL_MACHINE, kPolicyKey, name, KEY_WOW64_64KEY);
    case platform::RegLayer::UserPolicy:
      return Read(HKEY_CURRENT_USER, kPolicyKey, name, KEY_WOW64_64KEY);
    case platform::RegLayer::User: return Read(HKEY_CURRENT_USER, key, name, 0);
    // Windows keeps no defaults below the user's own: the program's built-in ones serve.
    case platform::RegLayer::SystemDefault: break;
  }
  return {};
}

void Registry::SetString(const std::string& key, const std::string& name, const std::string& text) {
  const UniqueKey opened = CreateOrOpenKey(key);
  const std::wstring data = Wide(text);
  if (::RegSetValueExW(opened.Get(), Wide(name).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    throw platform::RegistryError("Failed to set data for '" + name + "'");
}

}  // namespace win32
