/*
 * Forwards each key access to the platform's profile service, turning a refused write into an
 * exception.
 */
#include "funlib/IniFile.h"

#include "platform/Platform.h"

namespace funlib {

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  return platform::Services().Profiles().GetString(fileName_, section, key, fallback);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  if (!platform::Services().Profiles().WriteString(fileName_, section, key, value))
    throw EIniFileError("Unable to write to " + fileName_);
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  // Goes through WriteString, so a failed write throws here too and callers need no result to
  // check.
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace funlib
