#pragma once
// A platform without a display, for tests: windows are rows of a table, time is a virtual clock,
// input is scripted at virtual times, and every call that changes the outside world is recorded
// in order.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "forms/Form.h"
#include "forms/Peer.h"
#include "platform/Platform.h"

namespace headless {

struct Window {
  std::string caption;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  platform::WindowHandle parent = 0;
  bool enabled = true;
  bool visible = true;
  platform::WindowProcId proc = 0;
  forms::TForm* form = nullptr;
  std::optional<platform::Monitor> cover;  // the area a cover window lies over
  platform::CoverInput coverInput;
};

struct Paint {
  std::string control;
  std::optional<forms::TRect> area;
  std::int64_t atMs = 0;
};

// Photos in plain colours by path. Decoding threads are never joined and may still call the
// decoder as a test ends, so each platform's decoder is kept, reachable, until the process ends.
class PlainPhotos final : public platform::PhotoService {
 public:
  static PlainPhotos& Kept();
  std::map<std::string, forms::TRgb> colours;
  // Photos held in memory, each a plain colour found by the bytes themselves.
  std::map<std::string, forms::TRgb> coloursOfBytes;
  platform::DecodedPhoto DecodePhoto(const std::string& path, int boxWidth, int boxHeight,
                                     platform::PhotoFit fit) override;
  platform::DecodedPhoto DecodePhotoBytes(std::span<const unsigned char> bytes,
                                          const std::string& name, int boxWidth, int boxHeight,
                                          platform::PhotoFit fit) override;

 private:
  static platform::DecodedPhoto Plain(const std::string& name, const forms::TRgb* colour,
                                      int boxWidth, int boxHeight);
};

class HeadlessPlatform final : public platform::Platform,
                               public platform::GuardService,
                               public platform::DesktopService,
                               public platform::WindowProcService,
                               public platform::WindowSystem,
                               public platform::RegistryService,
                               public platform::ProfileService,
                               public platform::FileSystemService,
                               public platform::SecurityService,
                               public platform::ShellService,
                               public platform::PasswordService,
                               public platform::ClockService,
                               public platform::MonitorService,
                               public platform::FileDialogService {
 public:
  explicit HeadlessPlatform(std::vector<std::string> arguments = {});
  ~HeadlessPlatform() override;

  // ---- What a test scripts ----
  std::vector<std::string> arguments;
  int screenWidth = 1024, screenHeight = 768;
  int formFontTextHeight = 13;
  // The frame each border style gives a window; none unless a test sets one.
  std::map<forms::TFormBorderStyle, platform::FrameSize> frames;
  // The photos on the virtual disk, each a plain colour, which fills the box it is decoded to; a
  // path not listed cannot be read.
  PlainPhotos& plainPhotos = PlainPhotos::Kept();
  std::map<std::string, forms::TRgb>& photos = plainPhotos.colours;
  // Decodes in place of those plain colours when set (a decoder that hangs or fails on cue).
  platform::PhotoService* photoDecoder = nullptr;
  // The monitors; none listed means one, the screen.
  std::vector<platform::Monitor> monitors;
  // Replaces the monitors and reports the change, as the system does when a monitor comes or goes.
  void ChangeDisplays(std::vector<platform::Monitor> now);
  // A window of another program; `handle` 0 picks the next free number.
  platform::WindowHandle AddWindow(const std::string& caption, platform::WindowHandle handle = 0,
                                   std::uint32_t style = 0, std::uint32_t exStyle = 0);
  std::map<platform::WindowHandle, Window> windows;
  platform::WindowHandle foreground = 0;
  int cursorCounter = 0;
  bool screenSaverRunning = false;

  // Runs `action` when the virtual clock reaches `atMs` (as input arriving then).
  void At(std::int64_t atMs, std::function<void()> action);
  // Runs `action` at the next dispatch of pending messages.
  void Post(std::function<void()> action);
  std::int64_t nowMs = 0;
  // The message loop gives up (returns) once the clock passes this.
  std::int64_t loopDeadlineMs = 10 * 60 * 1000;
  // What a form window's own procedure answers.
  std::int32_t defaultWindowProcResult = 42;
  // Sends a message through the window's current procedure; returns its result.
  std::int32_t SendMessage(platform::WindowHandle window, std::uint32_t msg, std::uint32_t wparam,
                           std::uint32_t lparam);

  std::optional<std::uint32_t> passwordSetting;  // ScreenSaveUsePassword; nullopt: absent
  bool verifierPresent = true;
  std::deque<bool> verifierAnswers;  // answers given in turn; true once they run out
  bool changeProviderPresent = true;
  std::function<void()> onChangePassword;  // runs inside the change dialog
  std::function<void()> onMessageBox;      // runs inside the message box
  // What the file dialog answers, in turn: a path, or nullopt for a cancel; once they run out,
  // every dialog is cancelled.
  std::deque<std::optional<std::string>> fileDialogAnswers;

  bool isAdmin = false;
  bool resetFileAccessResult = true;
  std::intptr_t shellResult = 42;
  std::string moduleFileName = "C:\\Program Files\\Tobble\\TobbleScreenSaver.scr";
  std::optional<std::string> windowsDirectory = "C:\\WINDOWS";
  char pathSeparator = '\\';
  std::map<std::string, platform::DirEntry> directory;  // search pattern → first match
  platform::LocalTime now{2026, 12, 14, 5, 50, 7, 250};
  bool registryWritable = true;
  // Profile files live here: bare names in windows/, full paths mapped below the root.
  std::filesystem::path profileRoot;
  std::filesystem::path ProfilePath(const std::string& file) const;

  // ---- What a test reads back ----
  std::vector<std::string> calls;  // every outside-world call, in order
  std::vector<Paint> paints;
  std::vector<std::string> exceptions;
  std::vector<std::string> messageBoxes;
  std::vector<std::string> logLines;  // the user's own log
  // Each picture change of a story: how long before its marker its photo was ready.
  std::vector<std::optional<double>> pictureChanges;
  int sleeps = 0;
  int dispatches = 0;  // ProcessMessages calls
  struct RegistryKey {
    std::map<std::string, platform::RegValue> values;  // by lower-case name
  };
  using RegistryKeys = std::map<std::string, RegistryKey>;  // by lower-case key path
  RegistryKeys registry;  // the user's own
  // The administrator's and the system's values, filed by the user's key and name they stand in
  // for; the user's own are `registry`.
  std::map<platform::RegLayer, RegistryKeys> otherLayers;
  // Layers that hold something that cannot be read.
  std::set<platform::RegLayer> unreadableLayers;
  bool KeyExists(const std::string& key) const;
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  bool HasTimer() const { return !timers_.empty(); }
  // The cover windows showing.
  std::vector<platform::WindowHandle> Covers() const;
  std::optional<unsigned> TimerInterval() const;

  // Prints what the program asked of the system when the platform goes (the headless program).
  bool reportOnExit = false;

  // Named guards open in every headless "process" of this test program: one entry per open
  // handle, so a guard lives while any of them still holds it.
  static std::multiset<std::string>& HeldGuards();

  // ---- platform::Platform ----
  std::vector<std::string> Arguments() override { return arguments; }
  platform::GuardService& Guard() override { return *this; }
  platform::DesktopService& Desktop() override { return *this; }
  platform::WindowProcService& WindowProcs() override { return *this; }
  platform::WindowSystem& Windows() override { return *this; }
  platform::RegistryService& Registry() override { return *this; }
  platform::ProfileService& Profiles() override { return *this; }
  platform::FileSystemService& Files() override { return *this; }
  platform::SecurityService& Security() override { return *this; }
  platform::ShellService& Shell() override { return *this; }
  platform::PasswordService& Passwords() override { return *this; }
  platform::ClockService& Clock() override { return *this; }
  platform::MonitorService& Monitors() override { return *this; }
  platform::PhotoService& Photos() override { return photoDecoder ? *photoDecoder : plainPhotos; }
  platform::FileDialogService& FileDialogs() override { return *this; }
  void ShowException(const std::string& message) override;
  void LogLine(const std::string& line) override { logLines.push_back(line); }
  void PictureChangeTiming(std::optional<double> readyMsBefore) override {
    pictureChanges.push_back(readyMsBefore);
  }

  // Guard
  Result CreateGuard(const std::string& name) override;
  void CloseGuard(std::intptr_t handle) override;
  // Desktop
  platform::WindowHandle FindWindowByCaption(const std::string& caption) override;
  void ShowWindow(platform::WindowHandle window, int command) override;
  std::uint32_t GetWindowLong(platform::WindowHandle window, int index) override;
  void SetWindowLong(platform::WindowHandle window, int index, std::uint32_t value) override;
  void SetParent(platform::WindowHandle child, platform::WindowHandle parent) override;
  void EnableWindow(platform::WindowHandle window, bool enable) override;
  void SetForegroundWindow(platform::WindowHandle window) override;
  platform::WindowHandle GetForegroundWindow() override;
  void SetScreenSaverRunning(bool running) override;
  int ShowCursor(bool show) override;
  // Window procedures
  platform::WindowProcId GetWindowProc(platform::WindowHandle window) override;
  void SetWindowProc(platform::WindowHandle window, platform::WindowProcId proc) override;
  std::int32_t CallWindowProc(platform::WindowProcId proc, platform::WindowHandle window,
                              std::uint32_t msg, std::uint32_t wparam,
                              std::uint32_t lparam) override;
  platform::WindowProcId MakeObjectInstance(std::function<void(platform::TMessage&)> method) override;
  void FreeObjectInstance(platform::WindowProcId instance) override;
  bool IsWindow(platform::WindowHandle window) override { return windows.count(window) != 0; }
  // Window system
  std::unique_ptr<forms::FormPeer> CreatePeer(forms::TForm& form) override;
  platform::WindowHandle ApplicationWindow() override;
  void SetApplicationTitle(const std::string& title) override;
  TimerId StartTimer(unsigned intervalMs, std::function<void()> tick) override;
  void StopTimer(TimerId id) override;
  void RunLoop(const std::function<bool()>& terminated) override;
  void ProcessMessages() override;
  void PostTask(std::function<void()> task) override;
  void Sleep(unsigned ms) override;
  std::int64_t MonotonicMicroseconds() override { return nowMs * 1000; }
  void MessageBox(const std::string& text, const std::string& caption) override;
  int ScreenWidth() override { return screenWidth; }
  int ScreenHeight() override { return screenHeight; }
  int FormFontTextHeight() override { return formFontTextHeight; }
  platform::FrameSize FormFrame(const forms::TForm& form) override;
  // Registry
  void CreateKey(const std::string& key) override;
  platform::RegReading ReadValue(platform::RegLayer layer, const std::string& key,
                                 const std::string& name) override;
  void SetString(const std::string& key, const std::string& name,
                 const std::string& text) override;
  // Profiles
  std::string GetString(const std::string& file, const std::string& section,
                        const std::string& key, const std::string& fallback) override;
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;
  // Files
  std::string ModuleFileName() override {
    Record("ModuleFileName");
    return moduleFileName;
  }
  std::optional<std::string> WindowsDirectory() override {
    Record("WindowsDirectory");
    return windowsDirectory;
  }
  std::optional<platform::DirEntry> FindFirst(const std::string& pattern) override;
  char PathSeparator() override { return pathSeparator; }
  // Security
  bool CheckIsAdmin() override {
    Record("CheckIsAdmin");
    return isAdmin;
  }
  bool ResetFileAccess(const std::string& path) override;
  // Shell
  std::intptr_t ShellExecute(platform::WindowHandle owner, const std::string& verb,
                             const std::string& file, const std::string& parameters,
                             const std::string& directory, int show) override;
  // Passwords
  bool PasswordRequired() override;
  std::optional<bool> VerifyPassword(platform::WindowHandle owner) override;
  bool ChangePassword(platform::WindowHandle owner) override;
  // Clock
  platform::LocalTime Now() override;
  std::string ShortDateText(const platform::LocalTime& t) override;
  std::string LongTimeText(const platform::LocalTime& t) override;

  // Monitors
  std::vector<platform::Monitor> EnumMonitors() override;
  std::unique_ptr<platform::CoverWindow> CreateCover(const platform::Monitor& area,
                                                     platform::CoverInput input) override;
  void WatchDisplayChanges(std::function<void()> changed) override;
  // File dialogs
  std::optional<std::string> ChooseFileToOpen(platform::WindowHandle owner,
                                              const std::string& title, const std::string& start,
                                              const std::string& filterName,
                                              const std::vector<std::string>& patterns) override;

  // Used by the form peers.
  platform::WindowHandle NewFormWindow(forms::TForm& form);
  void RecordPaint(const forms::TControl& control, const std::optional<forms::TRect>& area);

 private:
  struct Timer {
    unsigned interval = 0;
    std::int64_t dueMs = 0;
    std::function<void()> tick;
  };
  struct Scheduled {
    std::int64_t atMs;
    std::uint64_t order;
    std::function<void()> action;
  };
  void Record(std::string call) { calls.push_back(std::move(call)); }
  // Runs the earliest due action or timer at or before `limitMs`; false when there is none.
  bool RunNextDue(std::int64_t limitMs);
  platform::WindowHandle NextHandle();

  std::map<TimerId, Timer> timers_;
  TimerId nextTimer_ = 1;
  std::vector<Scheduled> scheduled_;
  std::uint64_t scheduleOrder_ = 0;
  std::deque<std::function<void()>> posted_;
  std::map<platform::WindowProcId, std::function<void(platform::TMessage&)>> instances_;
  platform::WindowProcId nextInstance_ = 0x10000;
  platform::WindowHandle applicationWindow_ = 0;
  void ReleaseGuard(const std::string& name);
  std::map<std::intptr_t, std::string> ownGuards_;  // this "process's" open guards by handle
  std::intptr_t nextGuard_ = 1;
  std::filesystem::path ownedRoot_;
  std::function<void()> displayWatch_;
};

}  // namespace headless
