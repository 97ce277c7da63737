/*
 * Works out a status file path from the executable's path and writes success or failure reports
 * there. Initialize fills the three globals, and WriteStatus reads them at each report. Finalize
 * empties the file name, after which reports are dropped without an error.
 */
#include "funlib/Acl.h"

#include "funlib/IniFile.h"
#include "platform/Platform.h"

namespace acl {

bool IsAdmin = false;
std::string StatusFileName;
std::string StatusFileDir;

namespace {
constexpr const char* kDataSection = "Orvane.Data";
constexpr const char* kErrorSection = "Orvane.LastError";

// Where the directory part of a path ends: its last separator, or in the Windows form also a
// drive colon.
std::size_t LastDirectoryMark(const std::string& path, char separator) {
  return separator == '\\' ? path.find_last_of("\\:") : path.find_last_of(separator);
}
}  // namespace

bool CheckIsAdmin() { return platform::Services().Security().CheckIsAdmin(); }

std::string StatusFileNameOf(const std::string& exePath, char separator) {
  // Without a path there is no place beside the executable to put the file.
  if (exePath.empty()) return {};
  const std::size_t dot = exePath.rfind('.');
  const std::size_t mark = LastDirectoryMark(exePath, separator);
  // A dot inside a directory name is no extension: in "C:\my.dir\prog" the dot is at 5 and the
  // last mark at 9, so ".ov" is appended.
  if (dot != std::string::npos && (mark == std::string::npos || dot > mark))
    return exePath.substr(0, dot) + ".ov";
  return exePath + ".ov";
}

std::string StatusFileDirOf(const std::string& statusFileName, char separator) {
  const std::size_t mark = LastDirectoryMark(statusFileName, separator);
  if (mark == std::string::npos) return {};
  std::string dir = statusFileName.substr(0, mark + 1);
  // The mark can be a drive colon: "C:prog.ov" first yields "C:", which becomes "C:\".
  if (dir.back() != separator) dir += separator;
  return dir;
}

void WriteStatus(bool success, const std::string& description) {
  if (StatusFileName.empty()) return;
  {
    funlib::TIniFile status(StatusFileName);
    status.WriteBool(kDataSection, "Flag", success);
    status.WriteString(kDataSection, "Path", StatusFileDir);
    // A success leaves the error section untouched, so details of an earlier failure can remain;
    // "Flag" tells whether the latest report was a failure.
    if (!success) {
      status.WriteString(kErrorSection, "Description", description);
      status.WriteBool(kErrorSection, "AccessLevel", IsAdmin);
    }
  }
  // Runs after the writes, when the file exists; a write that throws skips it.
  ResetFileAccess(StatusFileName);
}

void ReportFailure(const std::string& description) { WriteStatus(false, description); }

void ResetFileAccess(const std::string& path) {
  if (path.empty()) return;
  platform::Services().Security().ResetFileAccess(path);
}

void Initialize() {
  IsAdmin = CheckIsAdmin();
  auto& files = platform::Services().Files();
  const char separator = files.PathSeparator();
  // The name has to be set first, because the directory is cut from it.
  StatusFileName = StatusFileNameOf(files.ModuleFileName(), separator);
  StatusFileDir = StatusFileDirOf(StatusFileName, separator);
}

void Finalize() {
  StatusFileName.clear();
  StatusFileDir.clear();
}

}  // namespace acl
