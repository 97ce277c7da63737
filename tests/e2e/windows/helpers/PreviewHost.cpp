// Stands in for the display settings while a screen saver previews: a top-level window with the
// given caption holding a preview pane of the given client size (a child window, as the real
// pane is; or, with "overlapped", the top-level window itself, caption and sizing frame
// included). It prints the pane's handle in decimal (the number a preview run is given), then a
// line each time what it sees changes, until its standard input ends (or says "quit") or the
// time runs out:
//
//   preview-host <caption> [timeout-ms=60000] [width=152] [height=112] [child|overlapped]
//
//   pane=<handle>
//   enabled=<0|1> child=none
//   enabled=<0|1> child=<handle> class=<class> visible=<0|1> style=<hex> rect=<l> <t> <w> <h>
//
// "enabled" is the top-level window (a configuration run disables it); the child is the pane's
// first child, its rect in the pane's client coordinates. Exit code: 0 on quit, 1 on timeout,
// 2 for bad arguments.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr UINT kQuit = WM_APP + 1;

bool ParsePositive(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0;
}

unsigned long long Number(HWND window) {
  return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window));
}

HWND CreateHost(const char* caption, long width, long height, bool overlappedPane, HWND& pane) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "TobbleTestHost";
  RegisterClassA(&wc);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = "TobbleTestPane";
  RegisterClassA(&wc);

  constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, style, FALSE);
  HWND host = CreateWindowExA(0, "TobbleTestHost", caption, style, 40, 40, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!host) return nullptr;
  if (overlappedPane) {
    pane = host;
    ShowWindow(host, SW_SHOWNOACTIVATE);
    return host;
  }
  pane = CreateWindowExA(0, "TobbleTestPane", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                         width, height, host, nullptr, instance, nullptr);
  ShowWindow(host, SW_SHOWNOACTIVATE);
  return host;
}

std::string Observe(HWND host, HWND pane) {
  std::string line = "enabled=" + std::to_string(IsWindowEnabled(host) ? 1 : 0);
  HWND child = GetWindow(pane, GW_CHILD);
  if (!child) return line + " child=none";
  char cls[128] = "";
  GetClassNameA(child, cls, sizeof cls);
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, pane, reinterpret_cast<POINT*>(&r), 2);
  char text[512];
  std::snprintf(text, sizeof text,
                " child=%llu class=%s visible=%d style=%08lx rect=%ld %ld %ld %ld", Number(child),
                cls, IsWindowVisible(child) ? 1 : 0,
                static_cast<unsigned long>(GetWindowLongPtrA(child, GWL_STYLE)), r.left, r.top,
                r.right - r.left, r.bottom - r.top);
  return line + text;
}

}  // namespace

int main(int argc, char** argv) {
  long timeoutMs = 60000, width = 152, height = 112;
  const std::string paneKind = argc > 5 ? argv[5] : "child";
  if (argc < 2 || argc > 6 || (argc > 2 && !ParsePositive(argv[2], timeoutMs)) ||
      (argc > 3 && !ParsePositive(argv[3], width)) ||
      (argc > 4 && !ParsePositive(argv[4], height)) ||
      (paneKind != "child" && paneKind != "overlapped")) {
    std::fprintf(stderr,
                 "usage: preview-host <caption> [timeout-ms] [width] [height] "
                 "[child|overlapped]\n");
    return 2;
  }
  HWND pane = nullptr;
  HWND host = CreateHost(argv[1], width, height, paneKind == "overlapped", pane);
  if (!host || !pane) {
    std::fprintf(stderr, "preview-host: cannot create the windows (error %lu)\n", GetLastError());
    return 2;
  }
  std::printf("pane=%llu\n", Number(pane));
  std::fflush(stdout);

  // The test ends the host by closing its standard input; a reader thread turns that into a
  // message, so the window keeps answering (the previewing program sends it messages).
  const DWORD mainThread = GetCurrentThreadId();
  std::thread([mainThread] {
    char line[64];
    while (std::fgets(line, sizeof line, stdin) && std::string(line).rfind("quit", 0) != 0) {
    }
    PostThreadMessageA(mainThread, kQuit, 0, 0);
  }).detach();

  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  std::string last;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == kQuit) {
        DestroyWindow(host);
        return 0;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const std::string now = Observe(host, pane);
    if (now != last) {
      std::printf("%s\n", now.c_str());
      std::fflush(stdout);
      last = now;
    }
    if (GetTickCount64() >= deadline) {
      DestroyWindow(host);
      return 1;
    }
    // A window moved in with SetParent sends no notification: look again every few ms.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
