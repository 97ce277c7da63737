// Looks at Windows state from outside the screen saver, for the end-to-end tests, through the
// system's own functions (under Wine: Wine's).
//
//   win-probe profile            runs a profile batch from standard input (ProfileBatch.h)
//   win-probe version <file>     the version record, icons and manifest of an executable
//   win-probe window <caption>   a top-level window and its child controls (a combo box's
//                                items too)
//   win-probe send <caption> <message> <wparam>
//                                sends a message (a number, or "gettext") to a top-level window
//   win-probe isadmin            whether the user is an administrator, by the shell's own test
//   win-probe monitors           the monitors, as "monitor=left top width height" lines
//   win-probe windows <class>    the top-level windows of a class, one "window ..." line each
//   win-probe photo <file> <width> <height> fit|fill <out.ppm>
//                                decodes a photo (its path in any language) through the screen
//                                saver's own photo service into a box of that size: the status,
//                                the photo's area in the box and the decoder's reduction, and the
//                                box as a binary PPM picture
//   win-probe photo-held <file> <width> <height> fit|fill <out.ppm>
//                                the same, from the file's bytes read into memory, as the saver
//                                decodes the photos of a story built into it
//   win-probe photo-time <file> <width> <height> <runs>
//                                decodes a photo as "photo" does (fit), <runs> times, with one
//                                "ms=" line each: the decode alone, without the start of the
//                                probe under Wine or the writing of a picture
//   win-probe story              the story the saver would play, by the saver's own registry
//                                service and its order of the policy layers: "story=", "source="
//   win-probe save-story <path>  stores <path> (in any language) as the user's story choice, as
//                                the setup dialog does
//   win-probe choose-file <start>
//                                the saver's file dialog for a story, owned by a window captioned
//                                "Probe owner": "chosen=<UTF-8 path>", or "cancelled=1"
//   win-probe text <face> <height> <text.txt> <width> <out.ppm>
//                                the line of text in a UTF-8 file (any language) through the
//                                screen saver's own text service: its drawn width, and the line
//                                drawn in yellow centred on black in a box that wide, as a
//                                binary PPM picture
//
// Output is one "name=value" item a line, lines ending in "\n" alone.

// The platform interface goes before <windows.h>, whose macros would rename its members.
#include "platform/win32/FileDialog.h"
#include "platform/win32/Photos.h"
#include "platform/win32/SystemServices.h"
#include "platform/win32/Text.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ProfileBatch.h"
#include "platform/win32/Utf16.h"
#include "settings/StoryChoice.h"

namespace {

int Profile() {
  const ProfileEngine engine{
      [](const std::string& file, const std::string& section, const std::string& key,
         const std::string& fallback) {
        char buffer[1024] = {};
        const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(),
                                                 buffer, sizeof buffer, file.c_str());
        return std::string(buffer, n);
      },
      [](const std::string& file, const std::string& section, const std::string& key,
         const std::string& value) {
        return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                          file.c_str()) != FALSE;
      },
  };
  return RunProfileBatch(std::cin, std::cout, engine);
}

int Version(const char* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoA(file, 0, size, data.data())) {
    std::printf("error=no version record\n");
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
    std::printf("fixed-file=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS));
    std::printf("fixed-product=%u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS),
                LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                LOWORD(fixed->dwProductVersionLS));
  }
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                     reinterpret_cast<void**>(&translation), &length) &&
      length >= sizeof(Translation)) {
    for (const char* name :
         {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
          "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"}) {
      char path[128];
      std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                    translation->codePage, name);
      char* value = nullptr;
      if (VerQueryValueA(data.data(), path, reinterpret_cast<void**>(&value), &length) && value)
        std::printf("%s=%s\n", name, value);
      else
        std::printf("%s-missing=1\n", name);
    }
  }
  std::printf("icons=%u\n", ExtractIconExA(file, -1, nullptr, nullptr, 0));
  if (HMODULE image = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    HRSRC manifest = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    std::string text;
    if (manifest) {
      const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, manifest)));
      text.assign(bytes, SizeofResource(image, manifest));
    }
    std::printf("manifest-common-controls-6=%d\n",
                text.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
                    text.find("version=\"6.0.0.0\"") != std::string::npos);
    std::printf("manifest-dpi-aware=%d\n", text.find(">true</dpiAware>") != std::string::npos);
    // The rights the program asks for when it starts.
    const std::string key = "requestedExecutionLevel level=\"";
    std::string level;
    if (const std::size_t at = text.find(key); at != std::string::npos) {
      const std::size_t from = at + key.size();
      level = text.substr(from, text.find('"', from) - from);
    }
    std::printf("manifest-execution-level=%s\n", level.c_str());
    FreeLibrary(image);
  }
  return 0;
}

void Describe(const char* what, HWND window) {
  char cls[128] = "", text[512] = "";
  GetClassNameA(window, cls, sizeof cls);
  GetWindowTextA(window, text, sizeof text);
  RECT r{};
  GetWindowRect(window, &r);
  std::printf(
      "%s hwnd=%llu class=%s text=%s style=%08lx visible=%d enabled=%d rect=%ld %ld %ld %ld", what,
      static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)), cls, text,
      static_cast<unsigned long>(GetWindowLongPtrA(window, GWL_STYLE)),
      IsWindowVisible(window) ? 1 : 0, IsWindowEnabled(window) ? 1 : 0, r.left, r.top,
      r.right - r.left, r.bottom - r.top);
}

BOOL CALLBACK DescribeChild(HWND child, LPARAM) {
  Describe("child", child);
  std::printf(" checked=%d",
              static_cast<int>(SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED));
  // A list of texts in a combo box, which its caption does not show: the selected item's index,
  // then every item. Owner-drawn ones hold what their owner alone can read.
  char cls[16] = "";
  const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
  if (GetClassNameA(child, cls, sizeof cls) && lstrcmpiA(cls, "ComboBox") == 0 &&
      !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
    std::printf(" selected=%d items=", static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0)));
    const int count = static_cast<int>(SendMessageW(child, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      const LRESULT length = SendMessageW(child, CB_GETLBTEXTLEN, i, 0);
      std::wstring item(static_cast<std::size_t>(length), L'\0');
      SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
      std::printf("%s%s", i ? "|" : "", win32::Utf8(item).c_str());
    }
  }
  std::printf("\n");
  return TRUE;
}

int Window(const char* caption) {
  HWND window = FindWindowA(nullptr, caption);
  if (!window) {
    std::printf("window=none\n");
    return 1;
  }
  Describe("window", window);
  RECT client{};
  GetClientRect(window, &client);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui);
  std::printf(" client=%ld %ld focus=%llu\n", client.right, client.bottom,
              static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(gui.hwndFocus)));
  EnumChildWindows(window, DescribeChild, 0);
  return 0;
}

// Sent from this process, the message reaches the window's procedure chain as any other would
// (a text request carries a pointer into the receiving process).
int Send(const char* caption, const std::string& message, const char* wparam) {
  HWND window = FindWindowA(nullptr, caption);
  if (!window) {
    std::printf("window=none\n");
    return 1;
  }
  DWORD_PTR result = 0;
  if (message == "gettext") {
    char text[512] = "";
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 10000, &result))
      return 1;
    std::printf("text=%s\n", text);
    return 0;
  }
  if (!SendMessageTimeoutA(window, std::strtoul(message.c_str(), nullptr, 0),
                           std::strtoul(wparam, nullptr, 0), 0, SMTO_ABORTIFHUNG, 10000, &result))
    return 1;
  std::printf("result=%lld\n", static_cast<long long>(result));
  return 0;
}

BOOL CALLBACK PrintMonitor(HMONITOR, HDC, LPRECT r, LPARAM) {
  std::printf("monitor=%ld %ld %ld %ld\n", r->left, r->top, r->right - r->left, r->bottom - r->top);
  return TRUE;
}

int WindowsOfClass(const char* cls) {
  for (HWND w = FindWindowExA(nullptr, nullptr, cls, nullptr); w;
       w = FindWindowExA(nullptr, w, cls, nullptr)) {
    Describe("window", w);
    std::printf(" exstyle=%08lx\n", static_cast<unsigned long>(GetWindowLongPtrA(w, GWL_EXSTYLE)));
  }
  return 0;
}

// The arguments as the system holds them, in UTF-8: main's are in the ANSI code page, which
// cannot name every file.
std::vector<std::string> Utf8Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(win32::Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool WritePpm(const forms::TBitmap& bitmap, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << bitmap.Width() << ' ' << bitmap.Height() << "\n255\n";
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const forms::TRgb c = bitmap.Pixel(x, y);
      const char rgb[3] = {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
      out.write(rgb, 3);
    }
  return static_cast<bool>(out);
}

int Photo(bool held) {
  const std::vector<std::string> args = Utf8Arguments();
  const platform::PhotoFit fit = args[5] == "fill" ? platform::PhotoFit::Fill : platform::PhotoFit::Fit;
  const int width = std::atoi(args[3].c_str()), height = std::atoi(args[4].c_str());
  win32::Photos photos;
  platform::DecodedPhoto photo;
  if (held) {
    std::ifstream in(std::filesystem::path(win32::Wide(args[2])), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    photo = photos.DecodePhotoBytes(
        {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, args[2], width,
        height, fit);
  } else {
    photo = photos.DecodePhoto(args[2], width, height, fit);
  }
  static const char* const kStatuses[] = {"ok", "unreadable", "not-a-picture", "too-large",
                                          "damaged"};
  std::printf("status=%s\n", kStatuses[static_cast<int>(photo.status)]);
  std::printf("message=%s\n", photo.message.c_str());
  if (photo.status != platform::DecodedPhoto::Status::Ok) return 0;
  std::printf("area=%d %d %d %d\n", photo.area.Left, photo.area.Top, photo.area.Width,
              photo.area.Height);
  std::printf("reduction=%d\n", photo.reduction);
  return WritePpm(photo.bitmap, args[6]) ? 0 : 1;
}

int TextLine() {
  const std::vector<std::string> args = Utf8Arguments();
  std::ifstream in(args[4], std::ios::binary);
  const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  win32::Gdi gdi;
  win32::Text text(gdi);
  forms::TFont font;
  font.Name = args[2];
  font.Height = std::atoi(args[3].c_str());
  font.Color = 0x00FFFF;  // yellow, as 0x00BBGGRR
  std::printf("width=%d\n", text.DrawnWidth(font, line));
  forms::TBitmap bitmap(std::atoi(args[5].c_str()), font.Height * 2);
  text.DrawCentred(bitmap, forms::TRect{0, 0, bitmap.Width(), bitmap.Height()}, font, line);
  return WritePpm(bitmap, args[6]) ? 0 : 1;
}

int PhotoTime(const char* file, int width, int height, int runs) {
  win32::Photos photos;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  for (int run = 0; run < runs; ++run) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const platform::DecodedPhoto photo =
        photos.DecodePhoto(file, width, height, platform::PhotoFit::Fit);
    QueryPerformanceCounter(&end);
    if (photo.status != platform::DecodedPhoto::Status::Ok) {
      std::printf("message=%s\n", photo.message.c_str());
      return 1;
    }
    std::printf("ms=%.3f\n", (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
  }
  return 0;
}

int Story() {
  static const char* const kSources[] = {"administrator", "command-line", "user", "system-default",
                                         "built-in"};
  win32::Registry registry;
  const auto decided = settings::DecideStory(registry);
  std::printf("story=%s\nsource=%s\n", decided.value.c_str(),
              kSources[static_cast<int>(decided.source)]);
  return 0;
}

int SaveStory() {
  win32::Registry registry;
  settings::SaveStoryChoice(registry, Utf8Arguments()[2]);
  return 0;
}

// The dialog is modal over its owner, as over the setup dialog: the test sees the owner disabled
// while the dialog is up.
int ChooseFile() {
  HWND owner = CreateWindowExA(0, "STATIC", "Probe owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  win32::FileDialogs dialogs;
  const std::optional<std::string> chosen =
      dialogs.ChooseFileToOpen(reinterpret_cast<platform::WindowHandle>(owner), "Choose a story",
                               Utf8Arguments()[2], "Story files", {"*.txt"});
  if (chosen)
    std::printf("chosen=%s\n", chosen->c_str());
  else
    std::printf("cancelled=1\n");
  DestroyWindow(owner);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "profile" && argc == 2) return Profile();
  if (command == "version" && argc == 3) return Version(argv[2]);
  if (command == "window" && argc == 3) return Window(argv[2]);
  if (command == "send" && argc == 5) return Send(argv[2], argv[3], argv[4]);
  if (command == "monitors" && argc == 2)
    return EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0) ? 0 : 1;
  if (command == "windows" && argc == 3) return WindowsOfClass(argv[2]);
  if ((command == "photo" || command == "photo-held") && argc == 7)
    return Photo(command == "photo-held");
  if (command == "photo-time" && argc == 6)
    return PhotoTime(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (command == "story" && argc == 2) return Story();
  if (command == "save-story" && argc == 3) return SaveStory();
  if (command == "choose-file" && argc == 3) return ChooseFile();
  if (command == "text" && argc == 7) return TextLine();
  if (command == "isadmin" && argc == 2) {
    std::printf("isadmin=%d\n", IsUserAnAdmin() ? 1 : 0);
    return 0;
  }
  std::fprintf(stderr,
               "usage: win-probe profile | version <file> | window <caption> | "
               "send <caption> <message> <wparam> | isadmin | monitors | windows <class> | "
               "photo|photo-held <file> <width> <height> fit|fill <out.ppm> | "
               "photo-time <file> <width> <height> <runs> | story | save-story <path> | "
               "choose-file <start> | text <face> <height> <text.txt> <width> <out.ppm>\n");
  return 2;
}
