#include "platform/linux/x11/EventSource.h"

#include "platform/linux/Renumber.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>

namespace linuxos {

namespace {
// Reads our connection's events as they arrive, and those Xlib already read while it waited
// for a reply.
struct XSource {
  GSource base;
  Display* display;
  GPollFD poll;
};

gboolean XPrepare(GSource* source, gint* timeout) {
  *timeout = -1;
  auto* x = reinterpret_cast<XSource*>(source);
  // What is waiting on the connection shows in the poll; reading it here as well would cost a
  // read that finds nothing on nearly every look.
  XFlush(x->display);
  return XEventsQueued(x->display, QueuedAlready) > 0;
}

gboolean XCheck(GSource* source) {
  auto* x = reinterpret_cast<XSource*>(source);
  return XEventsQueued(x->display, (x->poll.revents & G_IO_IN) ? QueuedAfterReading : QueuedAlready) > 0;
}

gboolean XDispatch(GSource*, GSourceFunc callback, gpointer data) { return callback(data); }

GSourceFuncs xSourceFuncs{XPrepare, XCheck, XDispatch, nullptr, nullptr, nullptr};
}  // namespace

EventSource::EventSource(Display* display) : display_(display) {
  source_ = g_source_new(&xSourceFuncs, sizeof(XSource));
  auto* x = reinterpret_cast<XSource*>(source_);
  x->display = display_;
  x->poll.fd = ConnectionNumber(display_);
  x->poll.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
  g_source_add_poll(source_, &x->poll);
  g_source_set_callback(source_, &EventSource::Dispatch, this, nullptr);
  // The lock's prompt waits in a loop of its own inside the handling of the key that asked for
  // it, and reads its keys from this connection: the source must run again inside itself.
  g_source_set_can_recurse(source_, TRUE);
  g_source_attach(source_, nullptr);
}

EventSource::~EventSource() {
  g_source_destroy(source_);
  g_source_unref(source_);
}

void EventSource::Listen(XWindow window, std::function<void(XEvent&)> handler) {
  listeners_[window] = std::move(handler);
}

void EventSource::Unlisten(XWindow window) { listeners_.erase(window); }

void EventSource::Renumber(XWindow from, XWindow to) { RenumberKey(listeners_, from, to); }

gboolean EventSource::Dispatch(gpointer self) {
  auto* events = static_cast<EventSource*>(self);
  Display* x = events->display_;
  while (XPending(x)) {
    XEvent event;
    XNextEvent(x, &event);
    // Another client changed the keyboard's layout (a typing tool binds the characters it needs
    // to spare keys): keys are read with the new one from here on.
    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
    auto it = events->listeners_.find(event.xany.window);
    if (it == events->listeners_.end()) continue;
    if (events->keySink_) {
      switch (event.type) {
        case KeyPress: {
          auto sink = events->keySink_;
          sink(event);
          continue;
        }
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
          continue;
        default:
          break;
      }
    }
    // A copy: the handler may end its own window.
    auto handler = it->second;
    handler(event);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace linuxos
