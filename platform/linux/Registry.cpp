#include "platform/linux/Registry.h"

#include "platform/linux/Locations.h"

namespace linuxos {

Registry::Registry() : file_(RegistryFilePath(), ConfigDirectoryPath()) {}

bool Registry::KeyExists(const std::string& key) { return file_.KeyExists(key); }

void Registry::CreateKey(const std::string& key) {
  switch (file_.CreateKey(key)) {
    case posixfs::RegistryFile::KeyCreation::Done:
    // Another process is writing the file: the key comes with the next value written into it,
    // and nothing waits here.
    case posixfs::RegistryFile::KeyCreation::Busy:
      return;
    case posixfs::RegistryFile::KeyCreation::Failed:
      break;
  }
  throw platform::RegistryError("Failed to create key " + key);
}

std::optional<platform::RegValue> Registry::QueryValue(const std::string& key,
                                                       const std::string& name) {
  const std::optional<posixfs::RegValue> value = file_.Query(key, name);
  if (!value) return std::nullopt;
  switch (value->type) {
    case posixfs::RegType::String:
      return platform::RegValue{platform::RegType::String, value->text, 0};
    case posixfs::RegType::Dword:
      return platform::RegValue{platform::RegType::Dword, {}, value->dword};
    case posixfs::RegType::Other:
      break;
  }
  return platform::RegValue{platform::RegType::Other, value->text, 0};
}

posixfs::Lookup Registry::Read(const std::string& key, const std::string& name) const {
  return file_.Read(key, name);
}

void Registry::SetString(const std::string& key, const std::string& name,
                         const std::string& text) {
  if (!file_.SetString(key, name, text))
    throw platform::RegistryError("Failed to set data for '" + name + "'");
}

}  // namespace linuxos
