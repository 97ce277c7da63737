#include "platform/win32/FileDialog.h"

#include "platform/win32/Win32Api.h"
#include <commdlg.h>

#include <algorithm>

#include "platform/win32/Utf16.h"

namespace win32 {

namespace {
// Room for the longest path the system can name, so a file deep in a folder tree still fits.
constexpr std::size_t kPathChars = 32768;

// The dialog's filter: pairs of a label and its patterns, each ending in a terminator, the whole
// list in one more. The patterns are shown in the label, as users of the dialog expect.
std::wstring Filter(const std::string& name, const std::vector<std::string>& patterns) {
  std::string joined;
  for (const std::string& pattern : patterns) joined += (joined.empty() ? "" : ";") + pattern;
  std::wstring filter = Wide(name + " (" + joined + ")");
  filter += L'\0';
  filter += Wide(joined);
  filter += L'\0';
  filter += L"All files (*.*)";
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  return filter;  // the string's own terminator closes the list
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

std::optional<std::string> FileDialogs::ChooseFileToOpen(platform::WindowHandle owner,
                                                         const std::string& title,
                                                         const std::string& start,
                                                         const std::string& filterName,
                                                         const std::vector<std::string>& patterns) {
  // A start that is a file opens its folder with its name in the box; a folder opens itself.
  std::wstring folder = Wide(start);
  std::wstring file(kPathChars, L'\0');
  if (!folder.empty() && !IsFolder(folder)) {
    const std::size_t slash = folder.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? folder : folder.substr(slash + 1);
    folder.resize(slash == std::wstring::npos ? 0 : slash);
    name.copy(file.data(), std::min(name.size(), kPathChars - 1));
  }
  const std::wstring filter = Filter(filterName, patterns);
  const std::wstring caption = Wide(title);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = reinterpret_cast<HWND>(owner);
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(kPathChars);
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  // The process's current folder stays where it was: the saver resolves nothing against it, but
  // a folder held open would keep a removable drive from being ejected.
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_NOCHANGEDIR |
                 OFN_HIDEREADONLY;
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;  // cancelled, or the dialog failed
  file.resize(file.find(L'\0'));
  return Utf8(file);
}

}  // namespace win32
