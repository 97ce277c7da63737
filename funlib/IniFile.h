#pragma once
// A profile (INI) file object: reads and writes single keys through the platform's profile
// functions, which place a bare file name in the Windows directory. A write that fails raises
// EIniFileError; a read never fails.

#include <string>
#include <utility>

#include "forms/Exception.h"

namespace funlib {

// "Unable to write to <file name>", the name as the object was created with.
class EIniFileError : public forms::Exception {
  using forms::Exception::Exception;
};

class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

  // The stored value (at most 1023 characters), or `fallback` when it is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // Written as "1" or "0".
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  std::string fileName_;
};

}  // namespace funlib
