/*
 * Runs the grab rules and the stacking rules against fake windows and devices held in memory. Each
 * case is a list of steps that Session::Apply turns into calls on GrabRules and StayOnTop; the
 * rules answer through Grab on a Window, Release and RetrySoon on Devices, or the raise callbacks.
 * The tests then look at what those calls left behind: the holder, the blank flag, the retry count
 * and the windows raised, in order. Each case gets a fresh Session, so no state carries over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/GrabRules.h"
#include "platform/linux/StayOnTop.h"

namespace linuxos {
namespace {

// The keyboard and the pointer of one connection: held by whichever window grabbed last.
struct Devices final : InputDevices {
  // 0 means nobody, so a window id must not be 0.
  XWindow heldBy = 0;
  bool blank = false;
  // Only counts the requests: no timer runs here, so a case that wants the retry to come needs the
  // Retry step.
  int retries = 0;
  void Release() override { heldBy = 0; }
  void RetrySoon() override { ++retries; }
};

struct Window final : GrabHolder {
  Window(Devices& devices, XWindow id) : devices(devices), id(id) {}
  bool Grab(bool blankCursor) override {
    // A refusal leaves the devices as they were, so an earlier holder keeps them.
    if (refuses) return false;
    devices.heldBy = id;
    devices.blank = blankCursor;
    return true;
  }
  XWindow GrabWindow() const override { return id; }
  // Shared by the session's windows: a grab by one overwrites the holder with no release in
  // between.
  Devices& devices;
  XWindow id;
  bool refuses = false;  // another client holds the keyboard
};

constexpr XWindow kSaver = 1, kPrompt = 2, kSecondPrompt = 3, kCover = 10;

enum class Step {
  StartSaver,            // the saver starts running
  StopSaver,           // and stops
  MapSaver,       // the full-screen window comes on screen
  UnmapSaver,     // and leaves it
  DestroySaver,   // another client destroys it
  HideCursor,     // the cursor counter goes below 0
  ShowCursor,     // and back
  PushPrompt,     // a prompt comes up over the saver
  PushSecond,     // a second one over the first
  PopPrompt,      // the first one closes
  PopSecond,      // the second one closes
  PromptRefuses,  // from now on another client keeps the prompt from grabbing
  SaverRefuses,   // the same for the saver
  Retry,          // the retry the rules asked for comes
  CoverSaver,     // a window is mapped over the saver
  CoverCover,     // and over the monitor's cover
};

// The session's part: the two rules over our windows, wired as the X11 layer wires them.
struct Session {
  // Comes first because members are built in this order and the windows and the rules are built
  // from it; onTop in turn needs the rules.
  Devices devices;
  Window saver{devices, kSaver}, prompt{devices, kPrompt}, second{devices, kSecondPrompt};
  bool saverMapped = false;
  GrabRules rules{devices};
  StayOnTop onTop{rules};
  std::vector<XWindow> raised;

  // The callbacks hold this session's address, so a copied Session would go on reading and filling
  // the old one.
  Session() {
    rules.fullScreen = [this]() -> GrabHolder* { return saverMapped ? &saver : nullptr; };
    onTop.Keep(kSaver, [this] { raised.push_back(kSaver); });
    onTop.Keep(kCover, [this] { raised.push_back(kCover); });
  }

  void Apply(Step step) {
    switch (step) {
      case Step::StartSaver: rules.SetSaverRunning(true); break;
      case Step::StopSaver: rules.SetSaverRunning(false); break;
      // The flag changes before Update, because fullScreen reads it to tell the rules which window
      // is there.
      case Step::MapSaver: saverMapped = true; rules.Update(); break;
      case Step::UnmapSaver: saverMapped = false; rules.Update(); break;
      // Unlike UnmapSaver, this also takes the window out of both rules. The flag goes first, so
      // fullScreen no longer offers the window when Forget runs.
      case Step::DestroySaver:
        saverMapped = false;
        onTop.Stop(kSaver);
        rules.Forget(&saver);
        break;
      case Step::HideCursor: rules.SetCursorHidden(true); break;
      case Step::ShowCursor: rules.SetCursorHidden(false); break;
      case Step::PushPrompt: rules.PushPrompt(&prompt); break;
      case Step::PushSecond: rules.PushPrompt(&second); break;
      // The prompt leaves the grab rules before onTop, which is built on them, hears of the
      // closing; the other way round it could still count as up.
      case Step::PopPrompt: rules.PopPrompt(&prompt); onTop.PromptClosed(); break;
      case Step::PopSecond: rules.PopPrompt(&second); onTop.PromptClosed(); break;
      // Only later grabs are refused; a grab already held stays.
      case Step::PromptRefuses: prompt.refuses = true; break;
      case Step::SaverRefuses: saver.refuses = true; break;
      case Step::Retry: rules.Update(); break;
      case Step::CoverSaver: onTop.Covered(kSaver); break;
      case Step::CoverCover: onTop.Covered(kCover); break;
    }
  }
};

using enum Step;

// The holder is checked both as the rules report it and as the devices saw it, so a change of mind
// without a grab or a release shows up. For example, StartSaver and MapSaver give the devices to
// window 1; with PromptRefuses, PushPrompt then fails to grab, so 1 stays the holder and a retry
// is asked for.
TEST(GrabRulesTest, WhoHoldsTheKeyboardAndThePointer) {
  struct Case {
    const char* label;
    std::vector<Step> steps;
    XWindow holder;  // 0: nobody, the devices are free
    bool blank;
    // Whether a retry was asked for at any point of the case, not just after its last step.
    bool retrying;
  };
  const Case cases[] = {
      {"a window on screen without a running saver grabs nothing", {MapSaver}, 0, false, false},
      {"a running saver grabs once its window is on screen", {StartSaver, MapSaver}, kSaver, false, false},
      {"running before the window shows: nothing yet", {StartSaver}, 0, false, false},
      {"the hidden cursor is blank over the saver", {StartSaver, HideCursor, MapSaver}, kSaver, true,
       false},
      {"the cursor shown again is grabbed again", {StartSaver, MapSaver, HideCursor, ShowCursor}, kSaver,
       false, false},
      {"a prompt takes the grab and shows the cursor", {StartSaver, MapSaver, HideCursor, PushPrompt},
       kPrompt, false, false},
      {"the newest prompt holds", {StartSaver, MapSaver, PushPrompt, PushSecond}, kSecondPrompt, false,
       false},
      {"closing the newer prompt hands it to the older", {StartSaver, MapSaver, PushPrompt, PushSecond,
       PopSecond}, kPrompt, false, false},
      {"the saver takes it back, blank, when the prompt closes",
       {StartSaver, MapSaver, HideCursor, PushPrompt, PopPrompt}, kSaver, true, false},
      {"a prompt without a running saver holds until it closes", {PushPrompt, PopPrompt}, 0, false,
       false},
      {"a prompt that cannot grab leaves the keyboard with the saver",
       {StartSaver, MapSaver, PromptRefuses, PushPrompt}, kSaver, false, true},
      {"a refused saver grab is tried again", {SaverRefuses, StartSaver, MapSaver, Retry}, 0,
       false, true},
      {"the saver leaving the screen lets go", {StartSaver, MapSaver, UnmapSaver}, 0, false, false},
      {"a destroyed saver is not kept as the holder",
       {StartSaver, MapSaver, PromptRefuses, PushPrompt, DestroySaver}, 0, false, true},
      {"the saver stopping lets go", {StartSaver, MapSaver, HideCursor, StopSaver}, 0, false, false},
  };
  for (const Case& c : cases) {
    Session session;
    for (Step step : c.steps) session.Apply(step);
    const GrabHolder* holder = session.rules.Holder();
    EXPECT_EQ(holder ? holder->GrabWindow() : 0, c.holder) << c.label;
    EXPECT_EQ(session.devices.heldBy, c.holder) << c.label;
    // Release does not reset blank, so with nobody holding it would only show what the last grab
    // left.
    if (c.holder) {
      EXPECT_EQ(session.devices.blank, c.blank) << c.label;
    }
    EXPECT_EQ(session.devices.retries > 0, c.retrying) << c.label;
  }
}

TEST(GrabRulesTest, ARetryFindsTheDevicesFreedByTheOtherClient) {
  Session session;
  // Set directly, since no step takes a refusal back.
  session.saver.refuses = true;
  for (Step step : {StartSaver, MapSaver}) session.Apply(step);
  EXPECT_EQ(session.rules.Holder(), nullptr);
  session.saver.refuses = false;
  session.Apply(Retry);
  EXPECT_EQ(session.devices.heldBy, kSaver);
}

// With no prompt up, a covered window rises at once. With one up nothing rises until the last
// prompt closes, and then every window still kept does, covered or not: PushPrompt, CoverSaver,
// PopPrompt raises 1 and then 10, though only 1 was covered.
TEST(StayOnTopTest, OurWindowsRiseOverOthersButNotOverOurPrompts) {
  struct Case {
    const char* label;
    std::vector<Step> steps;
    std::vector<XWindow> raised;  // in order
  };
  const Case cases[] = {
      {"covered with no prompt up: each rises by itself", {CoverSaver, CoverCover},
       {kSaver, kCover}},
      {"covered while a prompt is up: stays under it", {PushPrompt, CoverSaver, CoverCover}, {}},
      {"the last prompt closing raises them all", {PushPrompt, CoverSaver, PopPrompt},
       {kSaver, kCover}},
      {"a prompt closing while another is up raises nothing",
       {PushPrompt, PushSecond, PopSecond, CoverCover}, {}},
      {"the second prompt closing last raises them all", {PushPrompt, PushSecond, PopPrompt,
       PopSecond}, {kSaver, kCover}},
      {"a window no longer kept does not rise", {DestroySaver, CoverSaver, PushPrompt, PopPrompt},
       {kCover}},
  };
  for (const Case& c : cases) {
    Session session;
    for (Step step : c.steps) session.Apply(step);
    EXPECT_EQ(session.raised, c.raised) << c.label;
  }
}

}  // namespace
}  // namespace linuxos
