// Other programs' windows and the desktop state shared with them, by the plain user32 calls.
#include "platform/win32/Win32Api.h"

#include "platform/win32/SystemServices.h"

namespace win32 {

namespace {
HWND Window(platform::WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
platform::WindowHandle Handle(HWND window) {
  return reinterpret_cast<platform::WindowHandle>(window);
}
}  // namespace

platform::WindowHandle Desktop::FindWindowByCaption(const std::string& caption) {
  return Handle(::FindWindowA(nullptr, caption.c_str()));
}

void Desktop::ShowWindow(platform::WindowHandle window, int command) {
  ::ShowWindow(Window(window), command);
}

// Styles are 32-bit values on both architectures; the pointer-sized call reads and writes them.
std::uint32_t Desktop::GetWindowLong(platform::WindowHandle window, int index) {
  return static_cast<std::uint32_t>(::GetWindowLongPtrA(Window(window), index));
}

void Desktop::SetWindowLong(platform::WindowHandle window, int index, std::uint32_t value) {
  ::SetWindowLongPtrA(Window(window), index, static_cast<LONG_PTR>(value));
}

void Desktop::SetParent(platform::WindowHandle child, platform::WindowHandle parent) {
  ::SetParent(Window(child), Window(parent));
}

void Desktop::EnableWindow(platform::WindowHandle window, bool enable) {
  ::EnableWindow(Window(window), enable ? TRUE : FALSE);
}

void Desktop::SetForegroundWindow(platform::WindowHandle window) {
  ::SetForegroundWindow(Window(window));
}

platform::WindowHandle Desktop::GetForegroundWindow() { return Handle(::GetForegroundWindow()); }

void Desktop::SetScreenSaverRunning(bool running) {
  UINT previous = 0;  // the earlier state the call reports; nothing uses it
  ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
  if (running && lockStarting) lockStarting();
}

int Desktop::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

}  // namespace win32
