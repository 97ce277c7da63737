// The headless window system: form peers that only record, timers on the virtual clock, and a
// message loop that runs scripted input and timer ticks in time order.
#include <algorithm>
#include <exception>

#include "forms/Form.h"
#include "platform/headless/Headless.h"

namespace headless {

namespace {
// Ties a form to one row of the window table. The row is made when a handle is first needed, and 0
// means there is none yet, so a form that is never shown or asked for its handle adds no window.
class HeadlessPeer final : public forms::FormPeer {
 public:
  HeadlessPeer(HeadlessPlatform& os, forms::TForm& form) : os_(os), form_(form) {}
  ~HeadlessPeer() override {
    if (handle_) os_.windows.erase(handle_);
  }
  platform::WindowHandle Handle() override {
    if (!handle_) handle_ = os_.NewFormWindow(form_);
    return handle_;
  }
  bool HandleAllocated() const override { return handle_ != 0; }
  void Show() override {
    os_.windows[Handle()].visible = true;
    os_.calls.push_back("ShowForm(" + form_.Name + ")");
  }
  void Hide() override {
    // Hiding does not create a window, though the call is recorded either way.
    if (handle_) os_.windows[handle_].visible = false;
    os_.calls.push_back("HideForm(" + form_.Name + ")");
  }
  void Changed() override {
    // Without a window there is nothing to update: NewFormWindow reads the caption when it makes
    // the row.
    if (handle_) os_.windows[handle_].caption = form_.Caption();
  }
  void Repaint(const forms::TControl& control,
               const std::optional<forms::TRect>& pictureArea) override {
    os_.RecordPaint(control, pictureArea);
  }

 private:
  HeadlessPlatform& os_;
  forms::TForm& form_;
  platform::WindowHandle handle_ = 0;
};
}  // namespace

platform::WindowHandle HeadlessPlatform::NewFormWindow(forms::TForm& form) {
  const platform::WindowHandle handle = NextHandle();
  Window& w = windows[handle];
  w.caption = form.Caption();
  w.form = &form;
  w.visible = false;
  // The window's own procedure has the handle's number shifted out of the instances' range.
  w.proc = handle;
  return handle;
}

platform::FrameSize HeadlessPlatform::FormFrame(const forms::TForm& form) {
  const auto frame = frames.find(form.BorderStyle());
  return frame == frames.end() ? platform::FrameSize{} : frame->second;
}

void HeadlessPlatform::RecordPaint(const forms::TControl& control,
                                   const std::optional<forms::TRect>& area) {
  paints.push_back(Paint{control.Name, area, nowMs});
}

std::unique_ptr<forms::FormPeer> HeadlessPlatform::CreatePeer(forms::TForm& form) {
  return std::make_unique<HeadlessPeer>(*this, form);
}

platform::WindowHandle HeadlessPlatform::ApplicationWindow() {
  if (!applicationWindow_) applicationWindow_ = AddWindow("");
  return applicationWindow_;
}

void HeadlessPlatform::SetApplicationTitle(const std::string& title) {
  windows[ApplicationWindow()].caption = title;
}

platform::WindowSystem::TimerId HeadlessPlatform::StartTimer(unsigned intervalMs,
                                                             std::function<void()> tick) {
  const TimerId id = nextTimer_++;
  timers_[id] = Timer{intervalMs, nowMs + intervalMs, std::move(tick)};
  return id;
}

void HeadlessPlatform::StopTimer(TimerId id) { timers_.erase(id); }

std::optional<unsigned> HeadlessPlatform::TimerInterval() const {
  if (timers_.empty()) return std::nullopt;
  // The lowest id, which is the timer started earliest among those still running.
  return timers_.begin()->second.interval;
}

void HeadlessPlatform::At(std::int64_t atMs, std::function<void()> action) {
  scheduled_.push_back(Scheduled{atMs, scheduleOrder_++, std::move(action)});
}

void HeadlessPlatform::Post(std::function<void()> action) { posted_.push_back(std::move(action)); }

void HeadlessPlatform::PostTask(std::function<void()> task) {
  // A standard exception from a task ends in ShowException and the loop carries on, while one from
  // a plain Post action passes out to the loop's caller.
  Post([this, task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& e) {
      ShowException(e.what());
    }
  });
}

bool HeadlessPlatform::RunNextDue(std::int64_t limitMs) {
  auto action = std::min_element(scheduled_.begin(), scheduled_.end(), [](auto& a, auto& b) {
    return a.atMs != b.atMs ? a.atMs < b.atMs : a.order < b.order;
  });
  auto timer = std::min_element(timers_.begin(), timers_.end(), [](auto& a, auto& b) {
    return a.second.dueMs < b.second.dueMs;
  });
  const bool haveAction = action != scheduled_.end() && action->atMs <= limitMs;
  const bool haveTimer = timer != timers_.end() && timer->second.dueMs <= limitMs;
  // Input wins a tie: with an action and a timer both at 200, the action runs now and the timer
  // ticks on a later call.
  if (haveAction && (!haveTimer || action->atMs <= timer->second.dueMs)) {
    // An action set for a time already past runs late, without turning the clock back.
    nowMs = std::max(nowMs, action->atMs);
    auto run = std::move(action->action);
    // Taken out before it runs, as the action may call At and so move the vector's elements.
    scheduled_.erase(action);
    run();
    return true;
  }
  if (haveTimer) {
    nowMs = std::max(nowMs, timer->second.dueMs);
    // The next tick counts from now, so missed ticks are not made up: a timer of 100 due at 100
    // but reached at 350, after a Sleep, ticks once and is next due at 450.
    timer->second.dueMs = nowMs + timer->second.interval;
    auto tick = timer->second.tick;  // the tick may stop or restart its own timer
    tick();
    return true;
  }
  return false;
}

void HeadlessPlatform::RunLoop(const std::function<bool()>& terminated) {
  while (!terminated()) {
    if (!posted_.empty()) {
      auto action = std::move(posted_.front());
      posted_.pop_front();
      action();
      continue;
    }
    // With nothing posted, the clock jumps straight to the next due item. The loop gives up if
    // none is due by the deadline, or if a Sleep has already carried the clock past it.
    if (nowMs > loopDeadlineMs || !RunNextDue(loopDeadlineMs)) {
      Record("LoopGaveUp");
      return;
    }
  }
}

void HeadlessPlatform::ProcessMessages() {
  ++dispatches;
  while (!posted_.empty()) {
    auto action = std::move(posted_.front());
    posted_.pop_front();
    action();
  }
  // Catches up with what is already due and does not jump ahead to later items. Anything these
  // post waits for the next dispatch or loop turn.
  while (RunNextDue(nowMs)) {
  }
}

void HeadlessPlatform::Sleep(unsigned ms) {
  ++sleeps;
  // Only the clock moves; timers that fall due meanwhile wait for the next loop turn or dispatch.
  nowMs += ms;
}

void HeadlessPlatform::MessageBox(const std::string& text, const std::string& caption) {
  Record("MessageBox(" + caption + ")");
  messageBoxes.push_back(text);
  if (onMessageBox) onMessageBox();
}

}  // namespace headless
