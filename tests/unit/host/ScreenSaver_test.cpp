// The screen-saver component: its modes, switches, guards, close check and window filter.
#include "host/ScreenSaver.h"

#include <gtest/gtest.h>

#include "host/Program.h"
#include "slideshow/MainForm.h"
#include "support/HeadlessTest.h"

namespace {

using host::TScreenSaver;

// A small form with two panels and the component stored last, its properties set as stored.
class SaverForm : public forms::TForm {
 public:
  // Static because the application constructs the form and passes it only an owner. It runs at the
  // end of the constructor, so it can overwrite the values set there.
  static inline std::function<void(TScreenSaver&, SaverForm&)> configure;
  // Where the handlers note their names, or null when nobody is listening. The handlers look at it
  // when they are called, not when they are assigned.
  static inline std::vector<std::string>* events = nullptr;

  explicit SaverForm(forms::TComponent* owner) : TForm(owner) {
    Name = "SaverForm";
    // These bounds are what the tests expect when a mode leaves the form alone, and the width of
    // 500 is the divisor when a preview is scaled without maximizing.
    SetBounds(100, 100, 500, 400);
    DesignVisible = true;
    setup = new forms::TPanel(this);
    setup->Name = "setup";
    setup->SetParent(this);
    setup->SetBounds(50, 60, 297, 249);
    other = new forms::TPanel(this);
    other->Name = "other";
    other->SetParent(this);
    other->SetBounds(0, 0, 20, 20);
    label = new forms::TLabel(this);
    label->Name = "label";
    label->SetParent(this);
    saver = new TScreenSaver(this);
    saver->Name = "saver";
    saver->ConfigurationBoxStyle = host::TConfigBoxStyle::cbsPanel;
    saver->ConfigurationBoxPanel = setup;
    // Runs parallel to the slots below: entry i is the name reported by handler i. A new event
    // needs an entry in both arrays and a higher loop limit.
    const char* names[] = {"BeforePreview", "Preview",   "BeforeMainSaver", "MainSaver",
                           "BeforeConfig",  "Config",    "BeforePassword",  "Password"};
    host::TNotifyEvent* slots[] = {&saver->OnBeforePreviewActive,   &saver->OnPreviewActive,
                                   &saver->OnBeforeMainSaverActive, &saver->OnMainSaverActive,
                                   &saver->OnBeforeConfigBoxActive, &saver->OnConfigBoxActive,
                                   &saver->OnBeforePasswordSet,     &saver->OnPasswordSet};
    // Each handler keeps its own copy of the name, since both arrays are gone once the constructor
    // returns.
    for (int i = 0; i < 8; ++i)
      *slots[i] = [name = std::string(names[i])](forms::TComponent*) {
        if (events) events->push_back(name);
      };
    if (configure) configure(*saver, *this);
  }
  forms::TPanel* setup;
  forms::TPanel* other;
  forms::TLabel* label;
  TScreenSaver* saver;
};

// Two ways to start the component: Create uses the small form alone, without a message loop, while
// RunMain goes through the whole program with the real main form. The screen is fixed at 1024 by
// 768, which the expected sizes below are worked out from.
class ScreenSaverModes : public testing_support::HeadlessTest {
 protected:
  ScreenSaverModes() {
    SaverForm::events = &events;
    os.loopDeadlineMs = 0;
    os.screenWidth = 1024;
    os.screenHeight = 768;
    displayProperties = os.AddWindow("Display Properties");
  }
  // The application goes first, while the static pointer still leads to a live list. Then both
  // statics are cleared, because they outlive the fixture and would carry one test's settings into
  // the next.
  ~ScreenSaverModes() override {
    app.reset();
    SaverForm::events = nullptr;
    SaverForm::configure = nullptr;
  }
  // The assignment to app builds the new application before it destroys the old one. Tests that
  // start several runs therefore reset app between them, so that one run's clean-up does not mix
  // with the next run's calls. The returned form lives only as long as app.
  SaverForm& Create(std::vector<std::string> arguments) {
    os.arguments = std::move(arguments);
    app = std::make_unique<forms::TApplication>();
    app->SetTitle("Tobble Screen Saver");
    app->CreateForm(form);
    return *form;
  }
  // The cast is unchecked and relies on the main form being created first. at(0) throws if the
  // program ended without a form.
  slideshow::Tfmmain& RunMain(std::vector<std::string> arguments) {
    os.arguments = std::move(arguments);
    app = std::make_unique<forms::TApplication>();
    host::RunProgram(*app);
    return *static_cast<slideshow::Tfmmain*>(app->Forms().at(0).get());
  }
  std::vector<std::string> events;
  platform::WindowHandle displayProperties;
  std::unique_ptr<forms::TApplication> app;
  SaverForm* form = nullptr;
};

// An unknown letter, a lone character without a prefix and an empty command line all end up in
// configuration. Only the password mode terminates the application by itself.
TEST_F(ScreenSaverModes, EachModeRaisesItsEventsAroundItsWork) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> events;
    bool terminates;
  } cases[] = {
      {{"/p", "1234"}, {"BeforePreview", "Preview"}, false},
      {{"/s"}, {"BeforeMainSaver", "MainSaver"}, false},
      {{"/c"}, {"BeforeConfig", "Config"}, false},
      {{}, {"BeforeConfig", "Config"}, false},
      {{"/x"}, {"BeforeConfig", "Config"}, false},
      {{"s"}, {"BeforeConfig", "Config"}, false},
      {{"/a"}, {"BeforePassword", "Password"}, true},
  };
  for (const auto& c : cases) {
    events.clear();
    Create(c.args);
    EXPECT_EQ(events, c.events) << (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(app->Terminated(), c.terminates);
    app.reset();
  }
}

TEST_F(ScreenSaverModes, PreviewMakesTheFormA152By112ChildScaledFromTheScreenWidth) {
  // The parent gets nonzero style values so that inheritance can be seen: the form must carry the
  // same style with the child and disabled bits added, and the same extended style.
  const auto parent = os.AddWindow("preview", 1234, 0x10000000, 0x200);
  auto& main = RunMain({"/p", "1234"});
  const auto window = main.Handle();
  EXPECT_EQ(os.windows[window].parent, parent);
  EXPECT_EQ(os.windows[window].style, 0x10000000u | platform::WS_CHILD | platform::WS_DISABLED);
  EXPECT_EQ(os.windows[window].exStyle, 0x200u);
  EXPECT_EQ(main.BoundsRect(), (forms::TRect{0, 0, 152, 112}));
  EXPECT_EQ(main.Position, forms::TPosition::poDesigned);
  // Every control scaled by 152 : 1024 (the screen width), the picture then placed at top 5.
  EXPECT_EQ(main.imtobble->Width(), 95);
  EXPECT_EQ(main.imtobble->Height(), 71);
  EXPECT_EQ(main.imtobble->Top(), 5);
  EXPECT_EQ(main.Label1->Height(), 7);
  EXPECT_EQ(main.l1->Font().Height, 5);
  EXPECT_EQ(os.windows[app->Handle()].exStyle, platform::WS_EX_TOOLWINDOW | platform::WS_EX_TOPMOST);
  EXPECT_FALSE(os.windows[app->Handle()].visible);
}

TEST_F(ScreenSaverModes, PreviewWithoutAutoMaximizeScalesByTheStoredWidth) {
  os.AddWindow("preview", 1234);
  // Without maximizing, the form still has its stored width of 500 when it is scaled. Scaled from
  // the screen width of 1024 the panel would be 297 × 152 / 1024, about 44, instead of 90.
  SaverForm::configure = [](TScreenSaver& s, SaverForm&) { s.AutoMaximize = false; };
  auto& f = Create({"/p", "1234"});
  EXPECT_EQ(f.BoundsRect(), (forms::TRect{0, 0, 152, 112}));
  EXPECT_EQ(f.setup->Width(), 90);  // 297 × 152 / 500 = 90.3
}

TEST_F(ScreenSaverModes, PreviewWithoutAUsableWindowNumberEmbedsNothing) {
  // The empty entry stands for leaving the second argument out. The dollar sign is Pascal's prefix
  // for hexadecimal, and that value has the same 32 bits as -1.
  for (const auto& second : std::vector<std::string>{"", "abc", "-1", "$FFFFFFFF"}) {
    os.calls.clear();
    auto& f = Create(second.empty() ? std::vector<std::string>{"/p"}
                                    : std::vector<std::string>{"/p", second});
    EXPECT_EQ(f.BoundsRect(), (forms::TRect{100, 100, 500, 400})) << second;
    EXPECT_TRUE(f.HandleAllocated());
    EXPECT_FALSE(Called("SetParent*"));
    EXPECT_TRUE(Called("ShowWindow(*"));
    app.reset();
  }
  // A number joined to the mode by a colon is not taken as the preview's parent, so the form keeps
  // its stored width.
  auto& f = Create({"/p:1234"});
  EXPECT_EQ(f.Width(), 500);
  EXPECT_FALSE(Called("SetParent*"));
}

TEST_F(ScreenSaverModes, FullScreenMaximisesHidesTheCursorAndFlagsTheSaver) {
  auto& main = RunMain({"/s"});
  EXPECT_EQ(main.BoundsRect(), (forms::TRect{0, 0, 1024, 768}));
  EXPECT_EQ(main.BorderStyle(), forms::TFormBorderStyle::bsNone);
  EXPECT_EQ(main.FormStyle(), forms::TFormStyle::fsStayOnTop);
  EXPECT_TRUE(os.screenSaverRunning);
  // Windows keeps a counter rather than a flag: each hide takes one off, each show adds one, and
  // the cursor is visible from 0 upwards. One hide from 0 gives -1.
  EXPECT_EQ(os.cursorCounter, -1);
  EXPECT_NE(os.windows[main.Handle()].proc, main.Handle());  // the filter is on
}

TEST_F(ScreenSaverModes, ConfigurationPanelBecomesTheWholeClientAreaOfACentredDialog) {
  // The dialog frame adds 6 to the width and 29 to the height. A client area of 297 by 249 becomes
  // a window of 303 by 278, placed at left 360 and top 245 on the 1024 by 768 screen.
  os.frames[forms::TFormBorderStyle::bsDialog] = {6, 29};
  auto& f = Create({});
  EXPECT_TRUE(f.setup->Visible());
  // Only the other panel is hidden; a control that is not a panel, such as the label, keeps its
  // visibility.
  EXPECT_FALSE(f.other->Visible());
  EXPECT_TRUE(f.label->Visible());
  EXPECT_EQ(f.setup->BoundsRect(), (forms::TRect{0, 0, 297, 249}));
  EXPECT_EQ(f.Controls().back(), f.setup);
  EXPECT_EQ(f.BorderStyle(), forms::TFormBorderStyle::bsDialog);
  EXPECT_EQ(f.ClientWidth(), 297);
  EXPECT_EQ(f.ClientHeight(), 249);
  EXPECT_EQ(f.BoundsRect(), (forms::TRect{(1024 - 303) / 2, (768 - 278) / 2, 303, 278}));
  EXPECT_FALSE(Called("EnableWindow*"));  // no argument: the display settings are left alone
  app.reset();
  EXPECT_FALSE(Called("EnableWindow*"));
}

TEST_F(ScreenSaverModes, ConfigurationFromTheDisplaySettingsDisablesThemUntilDestruction) {
  Create({"/c:1234"});
  const std::string dp = std::to_string(displayProperties);
  // The window is disabled before it is brought to the front. Its handle is turned into text
  // because the platform records its calls as strings.
  EXPECT_LT(IndexOf("EnableWindow(" + dp + ",0)"), IndexOf("SetForegroundWindow(" + dp + ")"));
  EXPECT_FALSE(os.windows[displayProperties].enabled);
  app.reset();
  EXPECT_TRUE(os.windows[displayProperties].enabled);
}

TEST_F(ScreenSaverModes, MessageStyleShowsTheBoxRaisesTheEventAfterItAndTerminates) {
  SaverForm::configure = [](TScreenSaver& s, SaverForm&) {
    s.ConfigurationBoxStyle = host::TConfigBoxStyle::cbsMessageDlg;
    s.ConfigurationBoxMessage = "credits";
  };
  // The box opens and closes inside Create, so this hook is the only moment at which the test can
  // see the display settings disabled.
  os.onMessageBox = [&] {
    events.push_back("box");
    EXPECT_FALSE(os.windows[displayProperties].enabled);
  };
  auto& f = Create({"/c"});
  EXPECT_EQ(os.messageBoxes, (std::vector<std::string>{"credits"}));
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeConfig", "box", "Config"}));
  // Already enabled when Create returns, whereas the panel style keeps the window disabled until
  // the form is destroyed.
  EXPECT_TRUE(os.windows[displayProperties].enabled);
  // At the stored width of 500 the right edge lies at -100, so nothing of the form is on the
  // screen.
  EXPECT_EQ(f.Left(), -600);
  EXPECT_TRUE(app->Terminated());
}

TEST_F(ScreenSaverModes, PanelThatIsNotTheFormsFallsBackToTheMessageBox) {
  // Static, so the lambda can use it without a capture and it outlives the form that points to it.
  // It has no owner and no parent, which makes it foreign to the form.
  static forms::TPanel stray(nullptr);
  SaverForm::configure = [](TScreenSaver& s, SaverForm&) { s.ConfigurationBoxPanel = &stray; };
  Create({});
  // The component changes its own properties when it falls back: the style becomes the message box
  // and the panel pointer is cleared.
  EXPECT_EQ(form->saver->ConfigurationBoxStyle, host::TConfigBoxStyle::cbsMessageDlg);
  EXPECT_EQ(form->saver->ConfigurationBoxPanel, nullptr);
  EXPECT_EQ(os.messageBoxes.size(), 1u);
}

// Switching off automatic enabling silences the events too. The other four switches drop only the
// mode's work, and both of its events still arrive.
TEST_F(ScreenSaverModes, SwitchedOffWorkStillRaisesTheEvents) {
  const struct {
    const char* mode;
    std::function<void(TScreenSaver&)> off;
    std::vector<std::string> events;
  } cases[] = {
      {"/x", [](TScreenSaver& s) { s.AutoEnable = false; }, {}},
      {"/s", [](TScreenSaver& s) { s.MainScreenSaver = false; }, {"BeforeMainSaver", "MainSaver"}},
      {"/c", [](TScreenSaver& s) { s.ConfigurationBox = false; }, {"BeforeConfig", "Config"}},
      {"/a", [](TScreenSaver& s) { s.PasswordSetting = false; }, {"BeforePassword", "Password"}},
      {"/p", [](TScreenSaver& s) { s.PreviewWindow = false; }, {"BeforePreview", "Preview"}},
  };
  for (const auto& c : cases) {
    events.clear();
    os.calls.clear();
    SaverForm::configure = [&](TScreenSaver& s, SaverForm&) { c.off(s); };
    auto& f = Create({c.mode, "1234"});
    EXPECT_EQ(events, c.events) << c.mode;
    EXPECT_EQ(f.BoundsRect(), (forms::TRect{100, 100, 500, 400})) << c.mode;
    EXPECT_EQ(f.WindowState(), forms::TWindowState::wsNormal) << c.mode;
    EXPECT_FALSE(app->Terminated()) << c.mode;
    EXPECT_FALSE(Called("ShowCursor*")) << c.mode;
    EXPECT_FALSE(Called("ChangePassword*")) << c.mode;
    EXPECT_FALSE(Called("SetScreenSaverRunning*")) << c.mode;
    EXPECT_FALSE(Called("MessageBox*")) << c.mode;
    // The window filter does not depend on the main saver switch: it is installed for /s even with
    // that switch off.
    const bool filtered = Called("SetWindowProc*");
    EXPECT_EQ(filtered, std::string(c.mode) == "/s") << c.mode;
    app.reset();
  }
}

// The counter goes from 0 to -1 at the start. The first close request shows the cursor, is refused
// and hides it again, back to -1. The second is accepted and leaves 0, and destruction shows the
// cursor once more, giving 1.
TEST_F(ScreenSaverModes, CursorCounterFollowsRunCloseRequestRefusalAndDestruction) {
  os.passwordSetting = 1;
  // Used up in order, one answer for each prompt: the first close is refused and the second
  // allowed.
  os.verifierAnswers = {false, true};
  auto& f = Create({"/s"});
  EXPECT_EQ(os.cursorCounter, -1);
  std::vector<int> duringPrompt;
  f.OnCloseQuery = [&](forms::TForm*, bool& canClose) {
    canClose = f.saver->CanCloseSaver();
    // Noted after the close check has returned, so the value already includes the hiding that
    // follows a refusal.
    duringPrompt.push_back(os.cursorCounter);
  };
  f.Close();
  EXPECT_EQ(os.cursorCounter, -1);  // refused: hidden again
  EXPECT_FALSE(app->Terminated());
  f.Close();
  EXPECT_EQ(os.cursorCounter, 0);
  EXPECT_TRUE(app->Terminated());
  app.reset();
  EXPECT_EQ(os.cursorCounter, 1);
  EXPECT_FALSE(os.screenSaverRunning);
  EXPECT_EQ(duringPrompt, (std::vector<int>{-1, 0}));
}

// Where closing is allowed without a prompt the verifier is still set to refuse, so a pass shows
// that it was not consulted. Settings 1 and 7 both count as on, while a missing setting and 0
// count as off. With no verifier present the request is made and closing is allowed.
TEST_F(ScreenSaverModes, CloseCheckAsksOnlyInFullScreenWithThePasswordOnAndAVerifier) {
  const struct {
    const char* mode;
    std::optional<std::uint32_t> setting;
    bool verifier;
    std::deque<bool> answers;
    bool allowed;
    bool asked;
  } cases[] = {
      {"/s", std::nullopt, true, {false}, true, false},
      {"/s", 0, true, {false}, true, false},
      {"/s", 1, false, {false}, true, true},
      {"/s", 1, true, {false}, false, true},
      {"/s", 7, true, {true}, true, true},
      {"/c", 1, true, {false}, true, false},
      {"/p", 1, true, {false}, true, false},
  };
  for (const auto& c : cases) {
    os.passwordSetting = c.setting;
    os.verifierPresent = c.verifier;
    os.verifierAnswers = c.answers;
    auto& f = Create({c.mode});
    os.foreground = f.Handle();
    // Cleared after the form is created, so that position 0 below is the first call made by the
    // close check itself.
    os.calls.clear();
    EXPECT_EQ(f.saver->CanCloseSaver(), c.allowed) << c.mode << " " << c.setting.value_or(99);
    EXPECT_EQ(Called("VerifyPassword(" + std::to_string(f.Handle()) + ")"), c.asked);
    // In full screen the setting is read even when it turns out to be off or missing; in the other
    // modes it is not read.
    EXPECT_EQ(Called("PasswordRequired"), std::string(c.mode) == "/s");
    // Showing the cursor comes before the mode is looked at, so it happens in preview and
    // configuration as well.
    EXPECT_EQ(IndexOf("ShowCursor(1)"), 0);
    app.reset();
  }
}

TEST_F(ScreenSaverModes, FilterSwallowsExactlyTheScreenSaveCommandAndForwardsTheRest) {
  auto& f = Create({"/s"});
  const auto window = f.Handle();
  os.calls.clear();
  EXPECT_EQ(os.SendMessage(window, platform::WM_SYSCOMMAND, platform::SC_SCREENSAVE, 0), 0);
  EXPECT_TRUE(os.calls.empty());
  // The filter compares the whole command value. Windows uses the low four bits of a system
  // command internally, yet here a value that differs only in those bits is forwarded. The last
  // entry has the matching value under a different message.
  const std::uint32_t forwarded[][2] = {{platform::WM_SYSCOMMAND, platform::SC_SCREENSAVE + 1},
                                        {platform::WM_SYSCOMMAND, platform::SC_SCREENSAVE | 0xF},
                                        {platform::WM_SYSCOMMAND, 0xF020},
                                        {0x0100, platform::SC_SCREENSAVE}};
  for (const auto& m : forwarded) {
    os.calls.clear();
    // The 42 comes from the window's own procedure, so the filter must hand back that procedure's
    // result as well as pass the message on.
    EXPECT_EQ(os.SendMessage(window, m[0], m[1], 7), 42);
    EXPECT_EQ(os.calls, (std::vector<std::string>{"OwnWindowProc(" + std::to_string(window) +
                                                  "," + std::to_string(m[0]) + "," +
                                                  std::to_string(m[1]) + ")"}));
  }
  // On the headless platform a window's original procedure is represented by the window's own
  // handle.
  const auto ownProc = window;
  app.reset();  // destruction puts the window's own procedure back, then frees the filter
  EXPECT_LT(IndexOf("SetWindowProc(" + std::to_string(window) + "," + std::to_string(ownProc) + ")"),
            IndexOf("FreeObjectInstance*"));
}

TEST_F(ScreenSaverModes, PreviewAndConfigurationInstallNoFilterButDestructionStillResets) {
  for (const char* mode : {"/p", "/c"}) {
    os.calls.clear();
    // Set back by hand because each pass ends with the counter at 1: destruction shows the cursor
    // even though these modes never hid it.
    os.cursorCounter = 0;
    Create({mode, "1234"});
    app.reset();
    EXPECT_FALSE(Called("SetWindowProc*")) << mode;
    EXPECT_TRUE(Called("SetScreenSaverRunning(0)")) << mode;
    EXPECT_EQ(os.cursorCounter, 1) << mode;
  }
}

TEST_F(ScreenSaverModes, PasswordModeHandsTheChangeToTheProviderWithTheOwnerWindow) {
  // Text that is not a number and a missing argument both give owner 0, and the change is still
  // requested.
  const struct {
    std::vector<std::string> args;
    const char* call;
  } cases[] = {{{"/a", "4321"}, "ChangePassword(4321)"},
               {{"/a", "owner"}, "ChangePassword(0)"},
               {{"/a"}, "ChangePassword(0)"}};
  for (const auto& c : cases) {
    os.calls.clear();
    auto& f = Create(c.args);
    EXPECT_TRUE(Called(c.call)) << c.call;
    EXPECT_EQ(f.WindowState(), forms::TWindowState::wsMinimized);
    EXPECT_TRUE(app->Terminated());
    app.reset();
  }
  // Without a provider nothing can change the password, but both events are still raised and the
  // application still ends.
  os.changeProviderPresent = false;
  events.clear();
  Create({"/a"});
  EXPECT_EQ(events, (std::vector<std::string>{"BeforePassword", "Password"}));
  EXPECT_TRUE(app->Terminated());
}

TEST(ScreenSaverDesign, ConstructorChecksItsOwnerOnlyWhileDesigned) {
  forms::TComponent notAForm(nullptr);
  // Must be set before the component is constructed, because the owner is checked inside the
  // constructor.
  notAForm.Designing = true;
  EXPECT_THROW(
      {
        try {
          // The error is caught here to compare its text, then thrown again so that the outer
          // check can see its type.
          TScreenSaver s(&notAForm);
        } catch (const host::TFormNotOwner& e) {
          EXPECT_STREQ(e.what(),
                       "The TScreenSaver Component does not appear to be on a TForm. What are "
                       "you trying to do?");
          throw;
        }
      },
      host::TFormNotOwner);
}

TEST_F(ScreenSaverModes, SecondComponentOnADesignedFormIsRefused) {
  forms::TForm designed(nullptr);
  designed.Designing = true;
  // The pointer is not kept: the form passed as owner is what links this component to the second
  // one, which is refused because of it.
  new TScreenSaver(&designed);
  try {
    new TScreenSaver(&designed);
    FAIL() << "no error";
  } catch (const host::TDuplicateComponent& e) {
    EXPECT_STREQ(e.what(), "Why would you want more than 1 TScreenSaver component on a Form?");
  }
  EXPECT_TRUE(os.calls.empty());  // designed components enter no mode and undo nothing
}

}  // namespace
