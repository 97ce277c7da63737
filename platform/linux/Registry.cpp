/*
 * Serves registry reads from the layer the caller names and sends writes to the user's own file
 * alone. ReadValue picks the source, ReadSystemFile searches the configuration trees for the
 * administrator's and default files, and Reading turns what posixfs found into the platform's
 * types. Trouble in reading comes back as a status, while a failed write or key creation throws
 * RegistryError. Which layer outranks another is not decided here.
 */
#include "platform/linux/Registry.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/Locations.h"
#include "platform/linux/Log.h"

namespace linuxos {

// A file in the system's configuration trees, and what its being unreadable costs.
struct SystemFile {
  // Relative to a configuration tree: ReadSystemFile puts each tree's directory in front.
  const char* name;
  // The end of a log sentence, after "cannot be read: ".
  const char* whenUnreadable;
};

namespace {
constexpr SystemFile kMandatory{
    kMandatoryFile, "the administrator's speed is not used, and a lock asks for the password"};
constexpr SystemFile kDefaults{kSystemDefaultsFile,
                               "the default speed is not used, and a lock asks for the password "
                               "unless the user's own setting says otherwise"};

// Unreadable stays distinct from Absent, so that a caller can treat a broken file differently from
// a value nobody set.
platform::RegReading Reading(const posixfs::Lookup& found) {
  using Status = platform::RegReading::Status;
  switch (found.status) {
    case posixfs::Lookup::Status::Absent: return {Status::Absent, {}};
    case posixfs::Lookup::Status::Unreadable: return {Status::Unreadable, {}};
    case posixfs::Lookup::Status::Found: break;
  }
  // Starts as Other with the text carried along. A string then changes just the type, while a
  // DWORD replaces the whole value and leaves its text empty.
  platform::RegValue value{platform::RegType::Other, found.value.text, 0};
  switch (found.value.type) {
    case posixfs::RegType::String: value.type = platform::RegType::String; break;
    case posixfs::RegType::Dword:
      value = platform::RegValue{platform::RegType::Dword, {}, found.value.dword};
      break;
    case posixfs::RegType::Other: break;
  }
  return {Status::Found, value};
}
}  // namespace

Registry::Registry() : file_(RegistryFilePath(), ConfigDirectoryPath()) {}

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

platform::RegReading Registry::ReadValue(platform::RegLayer layer, const std::string& key,
                                         const std::string& name) {
  switch (layer) {
    case platform::RegLayer::MachinePolicy: return Reading(ReadSystemFile(kMandatory, key, name));
    case platform::RegLayer::UserPolicy: return {};
    case platform::RegLayer::User: return Reading(file_.Read(key, name));
    case platform::RegLayer::SystemDefault:
      return Reading(ReadSystemFile(kDefaults, key, name));
  }
  return {};
}

posixfs::Lookup Registry::ReadSystemFile(const SystemFile& file, const std::string& key,
                                         const std::string& name) {
  // The first tree that has the file decides, even when the file there cannot be read: a tree
  // further down never stands in for it.
  for (const std::string& directory : SystemConfigDirectoryPaths()) {
    const std::string path = directory + "/" + file.name;
    struct stat entry {};
    // Only a path that does not exist moves the search on; another error, such as a directory that
    // may not be entered, stops it at this tree. As lstat does not follow links, a dangling link
    // also counts as the file being there.
    if (::lstat(path.c_str(), &entry) != 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
    posixfs::Lookup found = posixfs::ReadRegistryFile(path, key, name);
    // The insert succeeds once per path, so repeated reads of a broken file log one line for this
    // object's lifetime. It runs only after a failure, so a file that was readable at first is
    // still reported when it breaks later.
    if (found.status == posixfs::Lookup::Status::Unreadable && reported_.insert(path).second)
      LogError(path + " cannot be read: " + file.whenUnreadable);
    return found;
  }
  return {};
}

void Registry::SetString(const std::string& key, const std::string& name,
                         const std::string& text) {
  if (!file_.SetString(key, name, text))
    throw platform::RegistryError("Failed to set data for '" + name + "'");
}

}  // namespace linuxos
