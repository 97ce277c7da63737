/*
 * Dispatches messages in two lookups: window to procedure id, then id to callable. Send runs the
 * id that current_ holds for the window through CallWindowProc. A filter made by
 * MakeObjectInstance and put in by SetWindowProc thus gets messages first, and passes them on by
 * calling CallWindowProc with the id it replaced.
 */
#include "platform/linux/WindowProcs.h"

#include "platform/linux/Dispatch.h"

namespace linuxos {

platform::WindowProcId WindowProcs::Add(Procedure procedure) {
  const platform::WindowProcId id = next_++;
  procedures_[id] = std::move(procedure);
  return id;
}

void WindowProcs::AddWindow(platform::WindowHandle window, Procedure own) {
  const platform::WindowProcId id = Add(std::move(own));
  own_[window] = id;
  current_[window] = id;
}

void WindowProcs::RemoveWindow(platform::WindowHandle window) {
  if (auto it = own_.find(window); it != own_.end()) {
    // Frees the procedure AddWindow registered, even when a filter is current; the filter's own id
    // stays until FreeObjectInstance.
    procedures_.erase(it->second);
    own_.erase(it);
  }
  current_.erase(window);
}

void WindowProcs::Renumber(platform::WindowHandle from, platform::WindowHandle to) {
  for (auto* map : {&current_, &own_})
    if (auto node = map->extract(from)) {
      // Only the key changes, so the ids held by filters stay valid.
      node.key() = to;
      map->insert(std::move(node));
    }
}

std::int32_t WindowProcs::Send(platform::WindowHandle window, std::uint32_t msg,
                               std::uint32_t wparam, std::uint32_t lparam) {
  // Stays 0 when the procedure throws.
  std::int32_t result = 0;
  ReportingErrors([&] { result = CallWindowProc(GetWindowProc(window), window, msg, wparam, lparam); });
  return result;
}

platform::WindowProcId WindowProcs::GetWindowProc(platform::WindowHandle window) {
  auto it = current_.find(window);
  return it == current_.end() ? 0 : it->second;
}

void WindowProcs::SetWindowProc(platform::WindowHandle window, platform::WindowProcId proc) {
  // The check keeps operator[] from adding an unknown window, which IsWindow would then accept.
  if (current_.count(window)) current_[window] = proc;
}

std::int32_t WindowProcs::CallWindowProc(platform::WindowProcId proc, platform::WindowHandle,
                                         std::uint32_t msg, std::uint32_t wparam,
                                         std::uint32_t lparam) {
  auto it = procedures_.find(proc);
  // A freed id, or the 0 GetWindowProc gives for an unknown window, ends here.
  if (it == procedures_.end()) return 0;
  platform::TMessage message{msg, wparam, lparam, 0};
  // A copy: the procedure may free its own instance while it runs.
  Procedure procedure = it->second;
  procedure(message);
  return message.Result;
}

platform::WindowProcId WindowProcs::MakeObjectInstance(
    std::function<void(platform::TMessage&)> method) {
  return Add(std::move(method));
}

void WindowProcs::FreeObjectInstance(platform::WindowProcId instance) {
  procedures_.erase(instance);
}

bool WindowProcs::IsWindow(platform::WindowHandle window) {
  if (current_.count(window)) return true;
  return isForeignWindow && isForeignWindow(window);
}

}  // namespace linuxos
