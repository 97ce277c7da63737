#include "funlib/Register.h"

#include <exception>

#include "funlib/Acl.h"
#include "funlib/IniFile.h"
#include "funlib/Paths.h"
#include "platform/Platform.h"

namespace funlib {

namespace {

constexpr const char* kRegisterFile = "Orvane.ini";

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The user's short date, a space and the long time; the date alone at exactly midnight.
std::string NowText() {
  auto& clock = platform::Services().Clock();
  const platform::LocalTime now = clock.Now();
  if (now.hour == 0 && now.minute == 0 && now.second == 0) return clock.ShortDateText(now);
  return clock.ShortDateText(now) + " " + clock.LongTimeText(now);
}

}  // namespace

void RegisterSoftware(const std::string& name, const std::string& version, const std::string& hint,
                      bool acceptUsername, bool acceptPassword, bool acceptFilename,
                      bool listApplication) {
  const std::string section = "Software." + name;
  {
    TIniFile reg(kRegisterFile);
    // A failed write ends the steps at once; the keys written so far stay in the file.
    try {
      const std::string previousPath = reg.ReadString(section, "FilePath", "");
      const std::string previousRun = reg.ReadString(section, "LastRun", "");
      reg.WriteString(listApplication ? "Software" : "HiddenSoftware", name, "");
      reg.WriteString(section, "Version", version);
      reg.WriteString(section, "Hint", hint);
      reg.WriteBool(section, "AcceptUsername", acceptUsername);
      reg.WriteBool(section, "AcceptPassword", acceptPassword);
      reg.WriteBool(section, "AcceptFilename", acceptFilename);
      reg.WriteBool(section, "ListApplication", listApplication);
      reg.WriteString(section, "FilePath", ExePath);
      reg.WriteString("AllSoftware", name, "");
      if (!previousPath.empty() && LowerAscii(previousPath) != LowerAscii(ExePath)) {
        reg.WriteString(section, "OldPath", previousPath);
        reg.WriteString(section, "OldPathDate", previousRun);
      }
      reg.WriteString(section, "LastRun", NowText());
    } catch (const std::exception& e) {
      // Recorded beside the executable; should that fail too, the caller gets that error.
      acl::ReportFailure(e.what());
    }
  }
  // Without a Windows directory there is no path that names the register file itself (a bare
  // name would address a file in the current directory), so the access step is left out.
  if (!WindowsDir.empty()) acl::ResetFileAccess(WindowsDir + kRegisterFile);
}

}  // namespace funlib
