#pragma once
// Window procedures for our own windows: every message the form windows dispatch goes through
// the procedure currently installed for the window, so a filter installed in front of the
// form's own procedure sees it first and decides whether to pass it on.

#include <functional>
#include <map>

#include "platform/Platform.h"

namespace linuxos {

// Two signed 16-bit coordinates in one parameter, as mouse messages carry them.
inline std::uint32_t PointParam(int x, int y) {
  return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
         static_cast<std::uint16_t>(x);
}
inline int PointX(std::uint32_t lparam) { return static_cast<std::int16_t>(lparam & 0xFFFF); }
inline int PointY(std::uint32_t lparam) { return static_cast<std::int16_t>(lparam >> 16); }

class WindowProcs final : public platform::WindowProcService {
 public:
  using Procedure = std::function<void(platform::TMessage&)>;

  // A window of ours and its own procedure (installed as its current one).
  void AddWindow(platform::WindowHandle window, Procedure own);
  void RemoveWindow(platform::WindowHandle window);
  // The window came back under a new number: its procedures, the filters in front of its own
  // one included, stay as they were.
  void Renumber(platform::WindowHandle from, platform::WindowHandle to);
  // Passes a message to the window's current procedure; its result. An error that escapes the
  // handlers goes to the application's error report, as a message loop reports it.
  std::int32_t Send(platform::WindowHandle window, std::uint32_t msg, std::uint32_t wparam,
                    std::uint32_t lparam);

  platform::WindowProcId GetWindowProc(platform::WindowHandle window) override;
  void SetWindowProc(platform::WindowHandle window, platform::WindowProcId proc) override;
  std::int32_t CallWindowProc(platform::WindowProcId proc, platform::WindowHandle window,
                              std::uint32_t msg, std::uint32_t wparam,
                              std::uint32_t lparam) override;
  platform::WindowProcId MakeObjectInstance(std::function<void(platform::TMessage&)> method) override;
  void FreeObjectInstance(platform::WindowProcId instance) override;
  bool IsWindow(platform::WindowHandle window) override;

  // Answers IsWindow for windows that are not ours (the X server knows them).
  std::function<bool(platform::WindowHandle)> isForeignWindow;

 private:
  platform::WindowProcId Add(Procedure procedure);

  std::map<platform::WindowProcId, Procedure> procedures_;
  std::map<platform::WindowHandle, platform::WindowProcId> current_;
  std::map<platform::WindowHandle, platform::WindowProcId> own_;
  platform::WindowProcId next_ = 0x10000;
};

}  // namespace linuxos
