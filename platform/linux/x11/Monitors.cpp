#include "platform/linux/x11/Monitors.h"

#include "platform/linux/Dispatch.h"
#include "platform/linux/x11/KeptWindow.h"
#include "platform/linux/x11/Keys.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace linuxos {

namespace {
// An override-redirect window over one monitor: without a window manager nothing else stays put
// over a whole monitor, and with one it is neither framed nor given the focus. The saver's form
// holds the keyboard and the pointer while it runs; a cover reports what reaches it all the
// same, for the moments the grab is not ours (a prompt coming or going).
class Cover final : public platform::CoverWindow {
 public:
  Cover(Session& session, const ScreenArea& area, platform::CoverInput input)
      : session_(session),
        input_(std::move(input)),
        origin_(session.Monitors().front()),
        area_(area),
        kept_(session, [this] { Recreate(); }) {
    // Covers show only in the full-screen run, which outlives other clients' doings.
    SurviveXErrors();
    window_ = MakeWindow();
    session_.Events().Listen(window_, [this](XEvent& event) { OnEvent(event); });
    session_.KeepOnTop(window_, [this] { Raise(); });
    kept_.SetShown(true);
    XMapRaised(session_.X(), window_);
    XFlush(session_.X());
  }
  ~Cover() override {
    session_.Events().Unlisten(window_);
    session_.StopKeepingOnTop(window_);
    XDestroyWindow(session_.X(), window_);
    XFlush(session_.X());
  }
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

 private:
  XWindow MakeWindow() {
    Display* x = session_.X();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
    attributes.override_redirect = True;
    attributes.cursor = session_.BlankCursor();
    attributes.event_mask =
        KeyPressMask | PointerMotionMask | VisibilityChangeMask | StructureNotifyMask;
    const XWindow window = XCreateWindow(
        x, session_.Root(), area_.x, area_.y, area_.width, area_.height, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask,
        &attributes);
    kept_.Keep(window, area_);
    return window;
  }

  // Another client destroyed the cover: a new one takes its place.
  void Recreate() {
    const XWindow old = window_;
    window_ = MakeWindow();
    session_.Renumber(old, window_);
    XMapRaised(session_.X(), window_);
    XFlush(session_.X());
  }

  void OnEvent(XEvent& event) {
    kept_.OnEvent(event);
    switch (event.type) {
      case KeyPress:
        if (const unsigned c = KeyCharacter(event))
          ReportingErrors([&] { input_.keyPress(static_cast<char>(c)); });
        break;
      case MotionNotify:
        ReportingErrors([&] {
          input_.mouseMove(event.xmotion.x_root - origin_.x, event.xmotion.y_root - origin_.y);
        });
        break;
      case VisibilityNotify:
        if (event.xvisibility.state != VisibilityUnobscured) session_.Covered(window_);
        break;
      default:
        break;
    }
  }

  void Raise() {
    XRaiseWindow(session_.X(), window_);
    XFlush(session_.X());
  }

  Session& session_;
  platform::CoverInput input_;
  ScreenArea origin_;
  ScreenArea area_;
  KeptWindow kept_;
  XWindow window_ = 0;
};
}  // namespace

Monitors::~Monitors() { WatchDisplayChanges(nullptr); }

std::vector<platform::Monitor> Monitors::EnumMonitors() {
  if (session_.Host()) {
    const ScreenArea host = session_.HostArea();
    return {platform::Monitor{0, 0, host.width, host.height}};
  }
  const std::vector<ScreenArea>& areas = session_.Monitors();
  const ScreenArea& primary = areas.front();
  std::vector<platform::Monitor> list;
  for (const ScreenArea& a : areas)
    list.push_back(platform::Monitor{a.x - primary.x, a.y - primary.y, a.width, a.height});
  return list;
}

std::unique_ptr<platform::CoverWindow> Monitors::CreateCover(const platform::Monitor& area,
                                                             platform::CoverInput input) {
  if (session_.Host()) return nullptr;
  const ScreenArea& primary = session_.Monitors().front();
  return std::make_unique<Cover>(
      session_, ScreenArea{primary.x + area.left, primary.y + area.top, area.width, area.height},
      std::move(input));
}

void Monitors::WatchDisplayChanges(std::function<void()> changed) {
  changed_ = std::move(changed);
  Display* x = session_.X();
  if (changed_ && !screenChangeEvent_) {
    int events = 0, errors = 0;
    if (session_.Host() || !XRRQueryExtension(x, &events, &errors)) return;
    screenChangeEvent_ = events + RRScreenChangeNotify;
    // A change of outputs and modes comes as a screen change; monitors defined or removed on
    // their own come only as a configure event of the root window.
    XRRSelectInput(x, session_.Root(), RRScreenChangeNotifyMask);
    XSelectInput(x, session_.Root(), StructureNotifyMask);
    session_.Events().Listen(session_.Root(), [this](XEvent& event) { OnRootEvent(event); });
    XFlush(x);
  } else if (!changed_ && screenChangeEvent_) {
    XRRSelectInput(x, session_.Root(), 0);
    XSelectInput(x, session_.Root(), NoEventMask);
    session_.Events().Unlisten(session_.Root());
    screenChangeEvent_ = 0;
  }
}

void Monitors::OnRootEvent(XEvent& event) {
  if (event.type != screenChangeEvent_ && event.type != ConfigureNotify) return;
  XRRUpdateConfiguration(&event);
  session_.ForgetMonitors();
  if (changed_) {
    const auto changed = changed_;  // the report may stop the watch
    ReportingErrors(changed);
  }
}

}  // namespace linuxos
