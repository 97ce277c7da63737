#pragma once
// The services the program asks of the operating system, one small interface each. Every
// platform layer (win32, linux, headless) implements all of them; the build links exactly one,
// which defines CreatePlatform(). Nothing outside platform/ includes an OS or toolkit header.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/Controls.h"

namespace forms {
class TForm;
class FormPeer;
}  // namespace forms

namespace platform {

// A native window: HWND on Windows, an X window number on Linux, a table index headless.
using WindowHandle = std::intptr_t;

// Numbers shared with Win32, so the host reads like the calls it makes.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_STYLE = -16;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_SYSCOMMAND = 274;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t SC_CLOSE = 0xF060;
inline constexpr std::uint32_t SC_SCREENSAVE = 61760;

// Named guard: a system-wide object whose creation tells whether it existed before. The first
// holder keeps it until its process ends; the system frees it even after a crash.
class GuardService {
 public:
  virtual ~GuardService() = default;
  struct Result {
    std::intptr_t handle = 0;  // 0: the creation failed altogether
    bool alreadyExisted = false;
  };
  virtual Result CreateGuard(const std::string& name) = 0;
  virtual void CloseGuard(std::intptr_t handle) = 0;
};

// Other processes' windows and the shared desktop state.
class DesktopService {
 public:
  virtual ~DesktopService() = default;
  virtual WindowHandle FindWindowByCaption(const std::string& caption) = 0;  // 0 when none
  virtual void ShowWindow(WindowHandle window, int command) = 0;
  virtual std::uint32_t GetWindowLong(WindowHandle window, int index) = 0;
  virtual void SetWindowLong(WindowHandle window, int index, std::uint32_t value) = 0;
  virtual void SetParent(WindowHandle child, WindowHandle parent) = 0;
  virtual void EnableWindow(WindowHandle window, bool enable) = 0;
  virtual void SetForegroundWindow(WindowHandle window) = 0;
  virtual WindowHandle GetForegroundWindow() = 0;
  virtual void SetScreenSaverRunning(bool running) = 0;  // SPI_SETSCREENSAVERRUNNING
  virtual int ShowCursor(bool show) = 0;                 // returns the new display counter
};

// The window procedure chain of a form's window (subclassing).
struct TMessage {
  std::uint32_t Msg = 0;
  std::uint32_t WParam = 0;
  std::uint32_t LParam = 0;
  std::int32_t Result = 0;
};
using WindowProcId = std::intptr_t;  // 0: none
class WindowProcService {
 public:
  virtual ~WindowProcService() = default;
  virtual WindowProcId GetWindowProc(WindowHandle window) = 0;
  virtual void SetWindowProc(WindowHandle window, WindowProcId proc) = 0;
  virtual std::int32_t CallWindowProc(WindowProcId proc, WindowHandle window, std::uint32_t msg,
                                      std::uint32_t wparam, std::uint32_t lparam) = 0;
  // Makes a bound method callable as a plain window procedure, and releases it again.
  virtual WindowProcId MakeObjectInstance(std::function<void(TMessage&)> method) = 0;
  virtual void FreeObjectInstance(WindowProcId instance) = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
};

// What a window's frame (border, title bar) adds to its client area, in pixels.
struct FrameSize {
  int Width = 0;
  int Height = 0;
};

// Timers, the message loop and everything on screen that belongs to this process.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual std::unique_ptr<forms::FormPeer> CreatePeer(forms::TForm& form) = 0;
  // The application's own (taskbar) window, captioned with the application title.
  virtual WindowHandle ApplicationWindow() = 0;
  virtual void SetApplicationTitle(const std::string& title) = 0;

  using TimerId = std::intptr_t;
  virtual TimerId StartTimer(unsigned intervalMs, std::function<void()> tick) = 0;
  virtual void StopTimer(TimerId id) = 0;

  // Runs until `terminated` answers true; it is asked before waiting for each message.
  virtual void RunLoop(const std::function<bool()>& terminated) = 0;
  // Dispatches every pending message, then returns.
  virtual void ProcessMessages() = 0;
  // Runs `task` once from the message loop, before any message that arrives later (input
  // included). A form paints as it is shown (a toolkit's dialog on Linux may paint later), so
  // a task posted after showing it runs once its first frame has gone to the screen. An error
  // escaping the task goes to the default error report, as one escaping a timer's tick does.
  virtual void PostTask(std::function<void()> task) = 0;
  virtual void Sleep(unsigned ms) = 0;
  // Microseconds on a clock that only moves forward, to pace a run of pauses against its start.
  virtual std::int64_t MonotonicMicroseconds() = 0;
  // A modal information box with one OK button; returns when it is closed.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;

  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // The frame of the form's window as its styles are now; before the window exists, the frame
  // its border style will give it.
  virtual FrameSize FormFrame(const forms::TForm& form) = 0;
  // Height in pixels of the form font's text on this screen (13 at 96 pixels per inch).
  virtual int FormFontTextHeight() = 0;
};

// The per-user registry (HKEY_CURRENT_USER), enough for a registry-backed profile object.
enum class RegType { String, Dword, Other };
struct RegValue {
  RegType type = RegType::String;
  std::string text;
  std::uint32_t dword = 0;
};
class RegistryError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Where a value of the user's settings is read from, the one that counts most first. A platform
// that keeps no such layer reads every value there as absent.
enum class RegLayer {
  MachinePolicy,  // set by an administrator for every user of the machine
  UserPolicy,     // set by an administrator for this user
  User,           // the user's own, below HKEY_CURRENT_USER
  SystemDefault,  // the system's default, which the user's own value overrides
};
// What a read of one value at one layer found.
struct RegReading {
  enum class Status {
    Absent,      // no such key or value
    Unreadable,  // something is there that cannot be read
    Found,
  };
  Status status = Status::Absent;
  RegValue value;  // when found
};
class RegistryService {
 public:
  virtual ~RegistryService() = default;
  // Key paths are "\"-separated, below HKEY_CURRENT_USER; the other layers take the user's own
  // key and name for the value that stands in for it. Failures to write raise RegistryError.
  virtual void CreateKey(const std::string& key) = 0;
  virtual RegReading ReadValue(RegLayer layer, const std::string& key, const std::string& name) = 0;
  virtual void SetString(const std::string& key, const std::string& name,
                         const std::string& text) = 0;
};

// Profile (INI) files. A bare file name (no directory) lies in the Windows directory.
class ProfileService {
 public:
  virtual ~ProfileService() = default;
  // At most 1023 characters; `fallback` when the file, section or key is missing.
  virtual std::string GetString(const std::string& file, const std::string& section,
                                const std::string& key, const std::string& fallback) = 0;
  virtual bool WriteString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
};

// The file system and the process's place in it.
struct DirEntry {
  std::string name;
  bool isDirectory = false;
};
class FileSystemService {
 public:
  virtual ~FileSystemService() = default;
  virtual std::string ModuleFileName() = 0;
  // The Windows directory as the system reports it (no trailing separator added); nullopt on failure.
  virtual std::optional<std::string> WindowsDirectory() = 0;
  // The first entry matching a search pattern (wildcards * and ?), hidden and system ones included.
  virtual std::optional<DirEntry> FindFirst(const std::string& pattern) = 0;
  // "\" on Windows; "/" where the path expansion runs in its POSIX form.
  virtual char PathSeparator() = 0;
};

// The administrator test and the access step on shared files.
class SecurityService {
 public:
  virtual ~SecurityService() = default;
  virtual bool CheckIsAdmin() = 0;
  virtual bool ResetFileAccess(const std::string& path) = 0;
};

// The desktop shell.
class ShellService {
 public:
  virtual ~ShellService() = default;
  // The value the shell returns: above 32 means the request was accepted.
  virtual std::intptr_t ShellExecute(WindowHandle owner, const std::string& verb,
                                     const std::string& file, const std::string& parameters,
                                     const std::string& directory, int show) = 0;
};

// The screen-saver password: the user's setting, verifying it over a window, changing it.
class PasswordService {
 public:
  virtual ~PasswordService() = default;
  // True when the user's settings ask for a password.
  virtual bool PasswordRequired() = 0;
  // nullopt when no verifier is available; else whether the password was given correctly.
  virtual std::optional<bool> VerifyPassword(WindowHandle owner) = 0;
  // Shows the change dialog owned by `owner`; false when no provider is available.
  virtual bool ChangePassword(WindowHandle owner) = 0;
};

// Local time, its text form, and the default error report.
struct LocalTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};
class ClockService {
 public:
  virtual ~ClockService() = default;
  virtual LocalTime Now() = 0;
  virtual std::string ShortDateText(const LocalTime& t) = 0;
  virtual std::string LongTimeText(const LocalTime& t) = 0;
};

// A monitor's area on the desktop, in pixels of the virtual screen: the primary monitor's top left
// is 0, 0, and the others may lie left of or above it, at negative coordinates.
struct Monitor {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Monitor&) const = default;
};

// What a cover window reports: a key that produces a character, and the pointer's position in
// virtual-screen pixels.
struct CoverInput {
  std::function<void(char key)> keyPress;
  std::function<void(int x, int y)> mouseMove;
};

// A black, cursorless, topmost window over one area of the desktop (a monitor, or the part of
// one that the saver leaves bare) that never takes the focus from the saver. Destroying it
// closes it.
class CoverWindow {
 public:
  virtual ~CoverWindow() = default;
};

// The monitors of the desktop, and cover windows for what the full-screen saver leaves bare.
class MonitorService {
 public:
  virtual ~MonitorService() = default;
  virtual std::vector<Monitor> EnumMonitors() = 0;
  // Shown at once, without activation; nullptr where the platform cannot make one.
  virtual std::unique_ptr<CoverWindow> CreateCover(const Monitor& area, CoverInput input) = 0;
  // `changed` runs whenever monitors have been added, removed or rearranged; an empty function
  // stops the reports.
  virtual void WatchDisplayChanges(std::function<void()> changed) = 0;
};

// Photos decoded by the platform's own libraries, straight to the size they are shown at.
enum class PhotoFit {
  Fit,   // the whole photo, centred, black bars beside or above and below it
  Fill,  // the box covered, the overflow cut evenly from both sides
};
struct DecodedPhoto {
  enum class Status {
    Ok,
    Unreadable,   // the file cannot be opened or read
    NotAPicture,  // not in a format the platform decodes
    TooLarge,     // more pixels than kMaxPhotoPixels, refused from the header alone
    Damaged,      // the picture's data is broken or ends early
  };
  Status status = Status::Unreadable;
  std::string message;  // what went wrong, for the log; empty when Ok
  // The box: the photo upright (its EXIF orientation applied) in `area`, black elsewhere.
  forms::TBitmap bitmap;
  forms::TRect area;
  // How much the decoder itself reduced the photo before the final scaling (1, 2, 4 or 8).
  int reduction = 1;
};
// A photo this large would take gigabytes to decode: no camera makes one.
inline constexpr std::uint64_t kMaxPhotoPixels = 300'000'000;
class PhotoService {
 public:
  virtual ~PhotoService() = default;
  // The photo in the file at `path` (UTF-8), as a `boxWidth` x `boxHeight` 24-bit bitmap. Never
  // throws for a bad file: the status says what was wrong.
  virtual DecodedPhoto DecodePhoto(const std::string& path, int boxWidth, int boxHeight,
                                   PhotoFit fit) = 0;
  // The same for a photo file the program carries in its own data: `bytes` are the file's,
  // `name` stands for it in messages. A decoder that reads only from files refuses it.
  virtual DecodedPhoto DecodePhotoBytes(std::span<const unsigned char> bytes,
                                        const std::string& name, int boxWidth, int boxHeight,
                                        PhotoFit fit);
};

// Text in any language (UTF-8): shaped, right to left where the script is, with fonts that
// stand in for the ones a font lacks; the same rendering the platform gives labels.
class TextService {
 public:
  virtual ~TextService() = default;
  // How wide `utf8` is drawn on one line in `font`, in pixels: what rows are wrapped by.
  virtual int DrawnWidth(const forms::TFont& font, const std::string& utf8) = 0;
  // `utf8` drawn on one line in `font` and its colour, centred in `box` of the 24-bit `bitmap`,
  // over what is there; what falls outside the box is cut off.
  virtual void DrawCentred(forms::TBitmap& bitmap, const forms::TRect& box,
                           const forms::TFont& font, const std::string& utf8) = 0;
};

// The platform's own dialog for choosing a file to open.
class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // The file the user chose (a UTF-8 path), or nullopt when they cancelled. The dialog is modal
  // over `owner`; it starts at `start` (a file or folder; empty: where the platform likes) and
  // offers first the files named `filterName` that match one of `patterns` ("*.txt"), then all.
  virtual std::optional<std::string> ChooseFileToOpen(WindowHandle owner, const std::string& title,
                                                      const std::string& start,
                                                      const std::string& filterName,
                                                      const std::vector<std::string>& patterns) = 0;
};

class Platform {
 public:
  Platform();
  virtual ~Platform();
  // Arguments after the program path; an absent one reads as empty.
  virtual std::vector<std::string> Arguments() = 0;
  virtual GuardService& Guard() = 0;
  virtual DesktopService& Desktop() = 0;
  virtual WindowProcService& WindowProcs() = 0;
  virtual WindowSystem& Windows() = 0;
  virtual RegistryService& Registry() = 0;
  virtual ProfileService& Profiles() = 0;
  virtual FileSystemService& Files() = 0;
  virtual SecurityService& Security() = 0;
  virtual ShellService& Shell() = 0;
  virtual PasswordService& Passwords() = 0;
  virtual ClockService& Clock() = 0;
  // A platform that knows a single screen keeps this one: one monitor, the whole screen, which
  // the full-screen form covers by itself, so it makes no cover windows.
  virtual MonitorService& Monitors();
  // A platform without a photo decoder keeps this one, which refuses every photo as unreadable.
  virtual PhotoService& Photos();
  // A platform without a text engine keeps this one: it measures every character as half the
  // font's height wide and draws nothing.
  virtual TextService& Text();
  // A platform without a file dialog keeps this one: every choice is cancelled.
  virtual FileDialogService& FileDialogs();
  // The application's default error report.
  virtual void ShowException(const std::string& message) = 0;
  // One line in the user's own log: something a running saver got past on its own (a photo it
  // skipped, a story it could not play), for the user to find later. Never shown on screen.
  virtual void LogLine(const std::string& line) = 0;
  // A picture change of a story reached its marker: `readyMsBefore` is how long before it the
  // photo was ready, nullopt when it was not. A platform with a timing report writes it there;
  // this one says nothing.
  virtual void PictureChangeTiming(std::optional<double> readyMsBefore) { (void)readyMsBefore; }
  // Where the platform records a failure for whoever later looks for why something did not
  // happen (the status file); the utility units install it at start. Empty until then.
  std::function<void(const std::string& description)> reportFailure;

 private:
  std::unique_ptr<MonitorService> wholeScreen_;
  std::unique_ptr<PhotoService> noPhotos_;
  std::unique_ptr<TextService> noText_;
  std::unique_ptr<FileDialogService> noFileDialogs_;
};

// Defined by the one platform library linked into the executable.
std::unique_ptr<Platform> CreatePlatform(int argc, char** argv);

// The platform the program runs on; installed once by main (or by a test).
Platform& Services();
void Install(Platform* platform);

}  // namespace platform
