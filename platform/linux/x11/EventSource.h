#pragma once
// The events of our X connection, read as they arrive in the main loop and handed to the
// handler of the window they are for. While a prompt asks for a password, every key press on any
// of our windows goes to the prompt instead.

#include <glib.h>

#include <functional>
#include <map>

#include "platform/linux/GrabRules.h"

struct _XDisplay;
union _XEvent;

namespace linuxos {

class EventSource {
 public:
  explicit EventSource(_XDisplay* display);
  ~EventSource();
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;

  // Where the events of one of our X windows go; one handler per window.
  void Listen(XWindow window, std::function<void(_XEvent&)> handler);
  void Unlisten(XWindow window);
  void Renumber(XWindow from, XWindow to);
  // Every key press on any of our windows goes to `sink`, in the order typed (also those that
  // reached the saver before the prompt was on screen), and the pointer's input to our windows
  // is dropped.
  void RouteKeysTo(std::function<void(_XEvent&)> sink) { keySink_ = std::move(sink); }
  void StopRoutingKeys() { keySink_ = nullptr; }

 private:
  static gboolean Dispatch(gpointer self);

  _XDisplay* display_;
  GSource* source_ = nullptr;
  std::map<XWindow, std::function<void(_XEvent&)>> listeners_;
  std::function<void(_XEvent&)> keySink_;
};

}  // namespace linuxos
