#pragma once
// Window procedures: the real subclassing calls, and bound methods made callable by the system
// as plain window procedures.

#include <functional>

#include "platform/Platform.h"

namespace win32 {

class WindowProcs final : public platform::WindowProcService {
 public:
  WindowProcs();
  ~WindowProcs() override;
  platform::WindowProcId GetWindowProc(platform::WindowHandle window) override;
  void SetWindowProc(platform::WindowHandle window, platform::WindowProcId proc) override;
  std::int32_t CallWindowProc(platform::WindowProcId proc, platform::WindowHandle window,
                              std::uint32_t msg, std::uint32_t wparam,
                              std::uint32_t lparam) override;
  // Raises std::runtime_error when every slot is taken.
  platform::WindowProcId MakeObjectInstance(
      std::function<void(platform::TMessage&)> method) override;
  void FreeObjectInstance(platform::WindowProcId instance) override;
  bool IsWindow(platform::WindowHandle window) override;
};

}  // namespace win32
