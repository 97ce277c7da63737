#pragma once
// The environment probe of the utility library: whether the user is an administrator, where the
// status file beside the executable lies, the failure report written to it, and the access step
// that lets every local user write a shared file.

#include <string>

namespace acl {

// Set by Initialize; StatusFileName and StatusFileDir are emptied by Finalize.
extern bool IsAdmin;
extern std::string StatusFileName;  // the executable's path with the extension ".ov"
extern std::string StatusFileDir;   // its directory, ending in the separator

bool CheckIsAdmin();

// The status file's name for an executable path: the extension (a "." after the last separator
// or drive colon) replaced by ".ov", or ".ov" appended when there is none. In the POSIX form
// ('/' as separator) there are no drive colons.
std::string StatusFileNameOf(const std::string& exePath, char separator);
// The directory part of a status file name, ending in the separator; empty when there is none.
std::string StatusFileDirOf(const std::string& statusFileName, char separator);

// Writes one report to the status file: "Flag" and "Path", and after a failure "Description"
// and "AccessLevel". Nothing happens without a status file name. A failed write raises the
// profile writer's error.
void WriteStatus(bool success, const std::string& description);
void ReportFailure(const std::string& description);

// Gives the file read and write access for all local users; a failure is ignored.
void ResetFileAccess(const std::string& path);

// The unit's start-up (nothing is written to disk) and finalisation.
void Initialize();
void Finalize();

}  // namespace acl
