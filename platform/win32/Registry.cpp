// HKEY_CURRENT_USER as the registry-backed profile object uses it: keys opened per call and
// closed on return, text written as REG_SZ, values of any type read with their type.
#include "platform/win32/Win32Api.h"

#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/SystemServices.h"

namespace win32 {

namespace {
UniqueKey OpenKey(const std::string& key, REGSAM access) {
  UniqueKey opened;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, access, opened.Out()) != ERROR_SUCCESS)
    return UniqueKey();
  return opened;
}

UniqueKey CreateOrOpenKey(const std::string& key) {
  UniqueKey created;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, created.Out(), nullptr) != ERROR_SUCCESS)
    throw platform::RegistryError("Failed to create key " + key);
  return created;
}

// The text of REG_SZ data: up to its terminator, which a writer may have left out.
std::string TextOf(const std::vector<char>& data) {
  std::string text(data.begin(), data.end());
  if (const auto end = text.find('\0'); end != std::string::npos) text.resize(end);
  return text;
}
}  // namespace

bool Registry::KeyExists(const std::string& key) {
  return static_cast<bool>(OpenKey(key, KEY_READ));
}

void Registry::CreateKey(const std::string& key) { CreateOrOpenKey(key); }

std::optional<platform::RegValue> Registry::QueryValue(const std::string& key,
                                                       const std::string& name) {
  const UniqueKey opened = OpenKey(key, KEY_READ);
  if (!opened) return std::nullopt;
  // The value may grow between the size query and the read; ask again until it fits.
  DWORD type = 0, size = 0;
  std::vector<char> data;
  for (;;) {
    LONG status = ::RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS)
      throw platform::RegistryError("Failed to get data for '" + name + "'");
    data.assign(size, '\0');
    status = ::RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(data.data()), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS)
      throw platform::RegistryError("Failed to get data for '" + name + "'");
    data.resize(size);
    break;
  }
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

void Registry::SetString(const std::string& key, const std::string& name, const std::string& text) {
  const UniqueKey opened = CreateOrOpenKey(key);
  if (::RegSetValueExA(opened.Get(), name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS)
    throw platform::RegistryError("Failed to set data for '" + name + "'");
}

}  // namespace win32
