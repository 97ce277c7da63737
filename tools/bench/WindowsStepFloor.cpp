// The floor of the side-by-side benchmark's Windows rows, run under the same Wine as our .scr:
// what tobble-step-floor is on X11. It covers the screen with a black window, shows a first frame
// (a grey 640 x 480 picture in the middle), then makes four wipes over that picture, as our saver
// does at a tick a second: bands of four lines, moved by one line every 5 ms counted from the
// wipe's start. Each step is one fill of a band through the window's device context; the program
// copies no pixel and lays nothing out, so its start, CPU and memory are what a window, the
// wake-ups and one fill a step cost there.
//
//   tobble-step-floor.exe     (runs until it is ended)
#include <windows.h>

#include <cstdint>

#include "StepFloorPlan.h"

namespace {

using namespace floorplan;
constexpr std::int64_t kStepUs = std::int64_t{kStepMs} * 1'000;
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

std::int64_t NowUs() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart / frequency * 1'000'000 + now.QuadPart % frequency * 1'000'000 / frequency;
}

void DispatchPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

// Waits by MsgWaitForMultipleObjects, as our saver does: under Wine a window's drawing reaches
// the screen when its thread waits so, where a plain Sleep would hold it back up to 50 ms.
void WaitUntil(std::int64_t dueUs) {
  for (std::int64_t left = dueUs - NowUs(); left > 0; left = dueUs - NowUs()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>((left + 999) / 1000),
                              QS_ALLINPUT);
    DispatchPending();
  }
}

struct Stage {
  HWND window;
  int left;
  int top;
};

void Fill(HWND window, const RECT& area, COLORREF colour) {
  HDC dc = GetDC(window);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  ReleaseDC(window, dc);
}

void Wipe(const Stage& s, bool rows, COLORREF colour) {
  const int lines = rows ? kPictureHeight : kPictureWidth;
  const int last = kBand * ((lines - 1) / kBand);
  const std::int64_t start = NowUs();
  for (int step = 0; step <= last; ++step) {
    const RECT band =
        rows ? RECT{s.left, s.top + step, s.left + kPictureWidth, s.top + step + kBand}
             : RECT{s.left + step, s.top, s.left + step + kBand, s.top + kPictureHeight};
    Fill(s.window, band, colour);
    WaitUntil(start + (step + 1) * kStepUs);
  }
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const int left = (client.right - kPictureWidth) / 2, top = (client.bottom - kPictureHeight) / 2;
    const RECT picture{left, top, left + kPictureWidth, top + kPictureHeight};
    HBRUSH grey = CreateSolidBrush(kGrey);
    FillRect(dc, &picture, grey);
    DeleteObject(grey);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA type{};
  type.lpfnWndProc = Procedure;
  type.hInstance = instance;
  type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  type.lpszClassName = "TobbleStepFloor";
  RegisterClassA(&type);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, type.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0,
                                0, width, height, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  UpdateWindow(window);
  DispatchPending();

  // Sleeps of 5 ms, not of the default 15.6 ms tick.
  timeBeginPeriod(1);
  const Stage s{window, (width - kPictureWidth) / 2, (height - kPictureHeight) / 2};
  const std::int64_t begun = NowUs();
  bool rows = true;
  for (const int at : kChanges) {
    WaitUntil(begun + std::int64_t{at} * 1'000'000);
    Wipe(s, rows, RGB(0, 0, 0));
    Wipe(s, !rows, kGrey);
    rows = !rows;
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
