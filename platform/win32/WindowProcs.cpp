// A bound method becomes a window procedure without generated code: a fixed table of real
// procedures, one per slot, each of which calls the method its slot holds. The program needs
// one at a time; the table has room for a few.
//
// The message record the methods see has 32-bit fields. On 64-bit Windows a message's parameters
// can be pointers wider than that, so each slot keeps the message it is handling, and when the
// method passes that same message on, the full parameters (and the full result of the next
// procedure) are restored.
#include "platform/win32/WindowProcs.h"

#include "platform/win32/Win32Api.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "forms/Application.h"

namespace win32 {

namespace {
constexpr std::size_t kSlots = 8;

struct InFlight {
  HWND window;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
  LRESULT passedOnResult = 0;
  bool passedOn = false;
};

std::array<std::function<void(platform::TMessage&)>, kSlots>& Methods() {
  static std::array<std::function<void(platform::TMessage&)>, kSlots> methods;
  return methods;
}

// The messages being handled by slot procedures on this (the only user-interface) thread,
// innermost last.
std::vector<InFlight>& Stack() {
  static std::vector<InFlight> stack;
  return stack;
}

template <std::size_t Slot>
LRESULT CALLBACK SlotProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto& stack = Stack();
  stack.push_back(InFlight{window, msg, wparam, lparam});
  platform::TMessage message{msg, static_cast<std::uint32_t>(wparam),
                             static_cast<std::uint32_t>(lparam), 0};
  try {
    // A copy: the method may free its own slot while it runs.
    auto method = Methods()[Slot];
    if (method) method(message);
  } catch (const std::exception& e) {
    if (forms::Application) forms::Application->ShowException(e.what());
  }
  const InFlight done = stack.back();
  stack.pop_back();
  if (done.passedOn && static_cast<std::int32_t>(done.passedOnResult) == message.Result)
    return done.passedOnResult;
  return static_cast<LRESULT>(message.Result);
}

template <std::size_t... Slot>
constexpr std::array<WNDPROC, kSlots> MakeSlotProcs(std::index_sequence<Slot...>) {
  return {&SlotProc<Slot>...};
}
constexpr std::array<WNDPROC, kSlots> kSlotProcs =
    MakeSlotProcs(std::make_index_sequence<kSlots>());

HWND Window(platform::WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
}  // namespace

WindowProcs::WindowProcs() = default;
WindowProcs::~WindowProcs() {
  for (auto& method : Methods()) method = nullptr;
}

platform::WindowProcId WindowProcs::GetWindowProc(platform::WindowHandle window) {
  return static_cast<platform::WindowProcId>(::GetWindowLongPtrA(Window(window), GWLP_WNDPROC));
}

void WindowProcs::SetWindowProc(platform::WindowHandle window, platform::WindowProcId proc) {
  ::SetWindowLongPtrA(Window(window), GWLP_WNDPROC, static_cast<LONG_PTR>(proc));
}

std::int32_t WindowProcs::CallWindowProc(platform::WindowProcId proc, platform::WindowHandle window,
                                         std::uint32_t msg, std::uint32_t wparam,
                                         std::uint32_t lparam) {
  HWND hwnd = Window(window);
  WPARAM fullW = wparam;
  LPARAM fullL = static_cast<LPARAM>(static_cast<std::int32_t>(lparam));
  InFlight* current = Stack().empty() ? nullptr : &Stack().back();
  const bool same = current && current->window == hwnd && current->msg == msg &&
                    static_cast<std::uint32_t>(current->wparam) == wparam &&
                    static_cast<std::uint32_t>(current->lparam) == lparam;
  if (same) {
    fullW = current->wparam;
    fullL = current->lparam;
  }
  const LRESULT result =
      ::CallWindowProcA(reinterpret_cast<WNDPROC>(proc), hwnd, msg, fullW, fullL);
  if (same) {
    // The vector may have grown while the procedure ran; find this message again.
    InFlight& again = Stack().back();
    again.passedOnResult = result;
    again.passedOn = true;
  }
  return static_cast<std::int32_t>(result);
}

platform::WindowProcId WindowProcs::MakeObjectInstance(
    std::function<void(platform::TMessage&)> method) {
  auto& methods = Methods();
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    if (methods[slot]) continue;
    methods[slot] = std::move(method);
    return reinterpret_cast<platform::WindowProcId>(kSlotProcs[slot]);
  }
  throw std::runtime_error("Too many window procedure instances");
}

void WindowProcs::FreeObjectInstance(platform::WindowProcId instance) {
  for (std::size_t slot = 0; slot < kSlots; ++slot)
    if (reinterpret_cast<platform::WindowProcId>(kSlotProcs[slot]) == instance)
      Methods()[slot] = nullptr;
}

bool WindowProcs::IsWindow(platform::WindowHandle window) {
  return ::IsWindow(Window(window)) != FALSE;
}

}  // namespace win32
