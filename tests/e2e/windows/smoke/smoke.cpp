// Stand-in for a window that hosts a screen saver preview, for the Windows
// end-to-end tests. It opens a top-level window with the given caption,
// prints the window's handle in decimal (the number a preview run is given),
// waits until some program puts a child window into it or the timeout passes,
// reports that child and exits.
//
//   smoke <caption> [timeout-ms=10000] [client-width=152] [client-height=112]
//
// Output, one item a line (CRLF under Wine):
//   <handle>
//   class=<class name of the child>
//   caption=<caption of the child>
//   rect=<left> <top> <width> <height>     child, in the host's client coordinates
//   client=<width> <height>                the host's client area
// Exit code: 0 a child came, 1 timeout, 2 bad arguments or no window.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kClassName[] = "TobblePreviewHost";

bool ParsePositive(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0;
}

HWND CreateHostWindow(const char* caption, long clientWidth, long clientHeight) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc)) return nullptr;

  // The preview's size is that of the client area, so grow the frame around it.
  constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRect(&frame, style, FALSE);
  HWND host = CreateWindowExA(0, kClassName, caption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (host) ShowWindow(host, SW_SHOWNORMAL);
  return host;
}

// Keeps the host responsive (the child's owner may send it messages) while
// polling for a child: a window moved in with SetParent sends no notification.
HWND WaitForChild(HWND host, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (HWND child = GetWindow(host, GW_CHILD)) return child;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return nullptr;
    const ULONGLONG left = deadline - now;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? static_cast<DWORD>(left) : 10,
                              QS_ALLINPUT);
  }
}

void ReportChild(HWND host, HWND child) {
  char className[256] = "";
  char caption[1024] = "";
  GetClassNameA(child, className, sizeof className);
  GetWindowTextA(child, caption, sizeof caption);
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT*>(&rect), 2);
  RECT client{};
  GetClientRect(host, &client);
  std::printf("class=%s\ncaption=%s\nrect=%ld %ld %ld %ld\nclient=%ld %ld\n", className,
              caption, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
              client.right, client.bottom);
}

}  // namespace

int main(int argc, char** argv) {
  long timeoutMs = 10000, clientWidth = 152, clientHeight = 112;
  if (argc < 2 || argc > 5 || (argc > 2 && !ParsePositive(argv[2], timeoutMs)) ||
      (argc > 3 && !ParsePositive(argv[3], clientWidth)) ||
      (argc > 4 && !ParsePositive(argv[4], clientHeight))) {
    std::fprintf(stderr, "usage: smoke <caption> [timeout-ms] [client-width] [client-height]\n");
    return 2;
  }

  HWND host = CreateHostWindow(argv[1], clientWidth, clientHeight);
  if (!host) {
    std::fprintf(stderr, "smoke: cannot create the window (error %lu)\n", GetLastError());
    return 2;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(host)));
  std::fflush(stdout);

  HWND child = WaitForChild(host, static_cast<DWORD>(timeoutMs));
  if (!child) {
    std::fprintf(stderr, "smoke: no child window within %ld ms\n", timeoutMs);
    DestroyWindow(host);
    return 1;
  }
  ReportChild(host, child);
  std::fflush(stdout);
  DestroyWindow(host);
  return 0;
}
