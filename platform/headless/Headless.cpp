/*
 * Answers the platform's requests from in-memory tables and preset fields, and describes many of
 * the calls as text through Record. Windows, registry keys and window procedures live in maps, so
 * what one method writes a later read finds. Profile files are real files, by default below a
 * temporary folder that the destructor removes. Guard names are shared by all instances in the
 * process, so two instances can act as two running programs.
 */
#include "platform/headless/Headless.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/posix/ProfileFile.h"

namespace headless {

namespace {
// Folds ASCII letters only; other bytes, such as those of UTF-8 text, pass unchanged. Registry
// keys and value names go through it on both writing and reading, which makes their lookup ignore
// case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
std::string Num(std::int64_t v) { return std::to_string(v); }
}  // namespace

// A multiset, because several holders may have the same name open and each must count separately.
std::multiset<std::string>& HeadlessPlatform::HeldGuards() {
  static std::multiset<std::string> held;
  return held;
}

HeadlessPlatform::HeadlessPlatform(std::vector<std::string> args) : arguments(std::move(args)) {
  std::random_device entropy;
  // Two random numbers keep instances that run at the same time out of each other's folders.
  ownedRoot_ = std::filesystem::temp_directory_path() /
               ("tobble-headless-" + std::to_string(entropy()) + std::to_string(entropy()));
  std::filesystem::create_directories(ownedRoot_ / "windows");
  profileRoot = ownedRoot_;
}

HeadlessPlatform::~HeadlessPlatform() {
  if (reportOnExit) {
    for (const std::string& call : calls) std::printf("%s\n", call.c_str());
    std::printf("%zu paints, %d pauses, %lld ms on the virtual clock\n", paints.size(), sleeps,
                static_cast<long long>(nowMs));
  }
  // Guards still open end with the instance, as they would with a process. Left in the static set,
  // they would make a later instance believe that another program is running.
  for (const auto& [handle, name] : ownGuards_) ReleaseGuard(name);
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor. It removes the
  // folder made by the constructor, even if profileRoot has since been pointed elsewhere.
  std::filesystem::remove_all(ownedRoot_, ignored);
}

void HeadlessPlatform::ShowException(const std::string& message) {
  Record("ShowException(" + message + ")");
  exceptions.push_back(message);
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test; an
// empty prefix returns every call.
std::vector<std::string> HeadlessPlatform::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

// Finds the first unused number from 0x100 up: with 0x100 and 0x101 taken it gives 0x102. It
// reserves nothing, so the caller must add the window before asking again.
platform::WindowHandle HeadlessPlatform::NextHandle() {
  platform::WindowHandle h = 0x100;
  while (windows.count(h)) ++h;
  return h;
}

platform::WindowHandle HeadlessPlatform::AddWindow(const std::string& caption,
                                                   platform::WindowHandle handle,
                                                   std::uint32_t style, std::uint32_t exStyle) {
  // Zero asks for a free handle. A handle already in the table keeps its entry: caption and styles
  // are replaced, while its parent and window procedure stay.
  if (!handle) handle = NextHandle();
  Window& w = windows[handle];
  w.caption = caption;
  w.style = style;
  w.exStyle = exStyle;
  return handle;
}

// ---- Guard ----
platform::GuardService::Result HeadlessPlatform::CreateGuard(const std::string& name) {
  Record("CreateGuard(" + name + ")");
  // Must be asked before the insert, or the new entry would count itself. The first holder of a
  // name finds 0 entries and gets false; the second finds 1 and gets true.
  const bool existed = HeldGuards().count(name) > 0;
  HeldGuards().insert(name);
  ownGuards_[nextGuard_] = name;
  return Result{nextGuard_++, existed};
}

void HeadlessPlatform::CloseGuard(std::intptr_t handle) {
  Record("CloseGuard(" + Num(handle) + ")");
  // An unknown or already closed handle is recorded but releases nothing, so closing twice cannot
  // take away another holder's guard.
  if (const auto own = ownGuards_.find(handle); own != ownGuards_.end()) {
    ReleaseGuard(own->second);
    ownGuards_.erase(own);
  }
}

// A guard lives while any "process" has it open, as a named object of the system does.
void HeadlessPlatform::ReleaseGuard(const std::string& name) {
  // Erasing through the iterator removes a single entry; erasing by name would drop every
  // holder's.
  if (const auto held = HeldGuards().find(name); held != HeldGuards().end())
    HeldGuards().erase(held);
}

// ---- Desktop ----
platform::WindowHandle HeadlessPlatform::FindWindowByCaption(const std::string& caption) {
  for (const auto& [handle, w] : windows)
    if (w.caption == caption) return handle;
  return 0;
}

void HeadlessPlatform::ShowWindow(platform::WindowHandle window, int command) {
  Record("ShowWindow(" + Num(window) + "," + Num(command) + ")");
  if (auto it = windows.find(window); it != windows.end())
    it->second.visible = command != platform::SW_HIDE;
}

std::uint32_t HeadlessPlatform::GetWindowLong(platform::WindowHandle window, int index) {
  auto it = windows.find(window);
  if (it == windows.end()) return 0;
  // Every index other than GWL_STYLE reads the extended style; SetWindowLong makes the same choice
  // when it writes.
  return index == platform::GWL_STYLE ? it->second.style : it->second.exStyle;
}

void HeadlessPlatform::SetWindowLong(platform::WindowHandle window, int index,
                                     std::uint32_t value) {
  Record("SetWindowLong(" + Num(window) + "," + Num(index) + "," + Num(value) + ")");
  if (auto it = windows.find(window); it != windows.end())
    (index == platform::GWL_STYLE ? it->second.style : it->second.exStyle) = value;
}

void HeadlessPlatform::SetParent(platform::WindowHandle child, platform::WindowHandle parent) {
  Record("SetParent(" + Num(child) + "," + Num(parent) + ")");
  if (auto it = windows.find(child); it != windows.end()) it->second.parent = parent;
}

void HeadlessPlatform::EnableWindow(platform::WindowHandle window, bool enable) {
  Record("EnableWindow(" + Num(window) + "," + Num(enable) + ")");
  if (auto it = windows.find(window); it != windows.end()) it->second.enabled = enable;
}

void HeadlessPlatform::SetForegroundWindow(platform::WindowHandle window) {
  Record("SetForegroundWindow(" + Num(window) + ")");
  // A handle outside the table, 0 included, leaves the foreground window as it was.
  if (windows.count(window)) foreground = window;
}

platform::WindowHandle HeadlessPlatform::GetForegroundWindow() { return foreground; }

void HeadlessPlatform::SetScreenSaverRunning(bool running) {
  Record("SetScreenSaverRunning(" + Num(running) + ")");
  screenSaverRunning = running;
}

int HeadlessPlatform::ShowCursor(bool show) {
  // Calls add up as on Windows: from 0, two hides give -2, and two shows are needed to return to
  // 0.
  cursorCounter += show ? 1 : -1;
  Record("ShowCursor(" + Num(show) + ")");
  return cursorCounter;
}

// ---- Window procedures ----
platform::WindowProcId HeadlessPlatform::GetWindowProc(platform::WindowHandle window) {
  auto it = windows.find(window);
  return it == windows.end() ? 0 : it->second.proc;
}

void HeadlessPlatform::SetWindowProc(platform::WindowHandle window, platform::WindowProcId proc) {
  Record("SetWindowProc(" + Num(window) + "," + Num(proc) + ")");
  if (auto it = windows.find(window); it != windows.end()) it->second.proc = proc;
}

std::int32_t HeadlessPlatform::CallWindowProc(platform::WindowProcId proc,
                                              platform::WindowHandle window, std::uint32_t msg,
                                              std::uint32_t wparam, std::uint32_t lparam) {
  if (auto it = instances_.find(proc); it != instances_.end()) {
    platform::TMessage message{msg, wparam, lparam, 0};
    // Calls a copy, because the method may free its own instance while it runs, which would
    // destroy the stored function in the middle of the call.
    auto method = it->second;
    method(message);
    return message.Result;
  }
  // An id that is not a live instance, 0 included, stands for the window's own procedure: the
  // message is recorded and the preset result returned.
  Record("OwnWindowProc(" + Num(window) + "," + Num(msg) + "," + Num(wparam) + ")");
  return defaultWindowProcResult;
}

platform::WindowProcId HeadlessPlatform::MakeObjectInstance(
    std::function<void(platform::TMessage&)> method) {
  const platform::WindowProcId id = nextInstance_++;
  instances_[id] = std::move(method);
  return id;
}

void HeadlessPlatform::FreeObjectInstance(platform::WindowProcId instance) {
  Record("FreeObjectInstance(" + Num(instance) + ")");
  instances_.erase(instance);
}

// Enters the chain at the procedure set now, so a subclassing method sees the message first and
// decides whether to pass it on through CallWindowProc.
std::int32_t HeadlessPlatform::SendMessage(platform::WindowHandle window, std::uint32_t msg,
                                           std::uint32_t wparam, std::uint32_t lparam) {
  return CallWindowProc(GetWindowProc(window), window, msg, wparam, lparam);
}

// ---- Registry ----
bool HeadlessPlatform::KeyExists(const std::string& key) const {
  const std::string k = Lower(key);
  // A key also exists when only something below it is stored: "software\app\x" makes
  // "Software\App" exist. The added separator keeps "software\ap" from matching.
  for (const auto& [path, _] : registry)
    if (path == k || path.rfind(k + "\\", 0) == 0) return true;
  return false;
}

void HeadlessPlatform::CreateKey(const std::string& key) {
  if (!registryWritable) throw platform::RegistryError("Failed to create key " + key);
  Record("CreateKey(" + key + ")");
  // Indexing adds the key without values when it is new and leaves an existing key's values alone.
  registry[Lower(key)];
}

platform::RegReading HeadlessPlatform::ReadValue(platform::RegLayer layer, const std::string& key,
                                                 const std::string& name) {
  using Status = platform::RegReading::Status;
  // Comes before the lookup, so a layer marked unreadable hides even values that are stored in it.
  if (unreadableLayers.count(layer)) return {Status::Unreadable, {}};
  // Writes reach only the user's layer. Another layer without a table gets an empty one here, so
  // its values read as absent.
  const RegistryKeys& keys = layer == platform::RegLayer::User ? registry : otherLayers[layer];
  auto k = keys.find(Lower(key));
  if (k == keys.end()) return {};
  auto v = k->second.values.find(Lower(name));
  if (v == k->second.values.end()) return {};
  return {Status::Found, v->second};
}

void HeadlessPlatform::SetString(const std::string& key, const std::string& name,
                                 const std::string& text) {
  if (!registryWritable) throw platform::RegistryError("Failed to set data for '" + name + "'");
  Record("SetString(" + key + "," + name + "," + text + ")");
  // Creates a missing key on the way, and replaces an existing value together with its type.
  registry[Lower(key)].values[Lower(name)] = platform::RegValue{platform::RegType::String, text, 0};
}

// ---- Profiles ----
std::filesystem::path HeadlessPlatform::ProfilePath(const std::string& file) const {
  // A bare name goes to the folder that plays the Windows directory. A name with a directory is
  // rebuilt below "drives": "C:\Data\a.ini" becomes "drives/C/Data/a.ini".
  if (file.find_first_of("\\/") == std::string::npos) return profileRoot / "windows" / file;
  std::string relative;
  for (char c : file)
    if (c != ':') relative += c == '\\' ? '/' : c;
  // A POSIX full path must stay below the root too, not replace it.
  relative.erase(0, relative.find_first_not_of('/'));
  return profileRoot / "drives" / relative;
}

std::string HeadlessPlatform::GetString(const std::string& file, const std::string& section,
                                        const std::string& key, const std::string& fallback) {
  return posixfs::ReadProfileString(ProfilePath(file).string(), section, key, fallback);
}

bool HeadlessPlatform::WriteString(const std::string& file, const std::string& section,
                                   const std::string& key, const std::string& value) {
  const auto path = ProfilePath(file);
  // A failure to make the folder is not reported here; the caller learns the outcome from the
  // write that follows.
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  return posixfs::WriteProfileString(path.string(), section, key, value);
}

// ---- Files, security, shell ----
std::optional<platform::DirEntry> HeadlessPlatform::FindFirst(const std::string& pattern) {
  Record("FindFirst(" + pattern + ")");
  // The pattern is looked up as plain text and no wildcard is expanded: "*.ini" finds only an
  // entry stored under exactly that pattern.
  auto it = directory.find(pattern);
  if (it == directory.end()) return std::nullopt;
  return it->second;
}

bool HeadlessPlatform::ResetFileAccess(const std::string& path) {
  Record("ResetFileAccess(" + path + ")");
  return resetFileAccessResult;
}

std::intptr_t HeadlessPlatform::ShellExecute(platform::WindowHandle owner,
                                             const std::string& verb, const std::string& file,
                                             const std::string& parameters,
                                             const std::string& directory, int show) {
  Record("ShellExecute(" + Num(owner) + "," + verb + "," + file + "," + parameters + "," +
         directory + "," + Num(show) + ")");
  // Nothing is started; the caller gets the preset answer, and the recorded text shows what it
  // asked for.
  return shellResult;
}

// ---- Passwords ----
bool HeadlessPlatform::PasswordRequired() {
  Record("PasswordRequired");
  // An unset value and a stored 0 both mean no password; any other number asks for one.
  return passwordSetting && *passwordSetting != 0;
}

std::optional<bool> HeadlessPlatform::VerifyPassword(platform::WindowHandle owner) {
  Record("VerifyPassword(" + Num(owner) + ")");
  if (!verifierPresent) return std::nullopt;
  // Each call uses up one queued answer, and an empty queue accepts. With false and true queued,
  // three calls give false, true, true. A missing verifier returns earlier and leaves the queue
  // untouched.
  if (verifierAnswers.empty()) return true;
  const bool answer = verifierAnswers.front();
  verifierAnswers.pop_front();
  return answer;
}

bool HeadlessPlatform::ChangePassword(platform::WindowHandle owner) {
  Record("ChangePassword(" + Num(owner) + ")");
  if (!changeProviderPresent) return false;
  // Runs before the return, so the caller already sees whatever the callback changed. The test is
  // needed because calling an empty std::function throws.
  if (onChangePassword) onChangePassword();
  return true;
}

// ---- Clock ----
platform::LocalTime HeadlessPlatform::Now() {
  Record("Now");
  // Reading the time does not advance it; it stays the same until the field is changed.
  return now;
}

std::string HeadlessPlatform::ShortDateText(const platform::LocalTime& t) {
  char text[32];
  // The order is fixed at day, month, year whatever the locale, so output can be compared: 5
  // January 2000 gives 05/01/2000.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", t.day, t.month, t.year);
  return text;
}

std::string HeadlessPlatform::LongTimeText(const platform::LocalTime& t) {
  char text[32];
  // Milliseconds are dropped, not rounded: 9:05:07.900 gives 09:05:07.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

}  // namespace headless
