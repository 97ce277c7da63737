/*
 * Exercises the forms library without a real screen: rounding, loading, layout, scaling, closing,
 * input routing and timers. Most tests create a TestForm through the application and then compare
 * its controls' bounds or the order of recorded events. The fixture's log receives those load
 * events through the global loadLog, so the fixture must exist before a TestForm is created.
 * Settings in os that affect loading, such as the font height, have to be set before CreateForm.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "support/HeadlessTest.h"

namespace {

using forms::TControl;
using forms::TForm;

// Halves move away from zero: 3 * 1 / 2 = 1.5 gives 2 and 7 * -1 / 2 = -3.5 gives -4. Other values
// go to the nearest integer, as 11 * 16 / 13 = 13.54 gives 14. A zero divisor yields -1 instead of
// a division.
TEST(MulDiv, RoundsToNearestHalvesAwayFromZero) {
  const struct {
    int a, m, d, expected;
  } cases[] = {{640, 152, 1024, 95}, {35, 152, 1024, 5},  {50, 152, 1024, 7},  {3, 1, 2, 2},
               {-3, 1, 2, -2},       {10, 16, 13, 12},    {11, 16, 13, 14},    {0, 5, 7, 0},
               {7, -1, 2, -4},       {1, 1, 0, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(forms::MulDiv(c.a, c.m, c.d), c.expected) << c.a << "*" << c.m << "/" << c.d;
}

// A form whose components record the order in which they are loaded.
std::vector<std::string>* loadLog = nullptr;

class RecordingPanel : public forms::TPanel {
 public:
  using TPanel::TPanel;
  void Loaded() override { loadLog->push_back(Name); }
};
class RecordingLabel : public forms::TLabel {
 public:
  using TLabel::TLabel;
  void Loaded() override { loadLog->push_back(Name); }
};
class RecordingTimer : public forms::TTimer {
 public:
  using TTimer::TTimer;
  void Loaded() override { loadLog->push_back(Name); }
};

// The sample form that the tests below measure, 400 by 300 at (10, 20). Many expected numbers are
// derived from the bounds set here, so a change to them means working those out again. Creation
// order matters too: it decides how the two bottom labels stack and in which order the components
// load.
class TestForm : public TForm {
 public:
  explicit TestForm(forms::TComponent* owner) : TForm(owner) {
    Name = "form";
    SetBounds(10, 20, 400, 300);
    SetFont(forms::TFont{"MS Sans Serif", 11});
    // Returns the pointer with its own type, so each member keeps its concrete class. The parent
    // passed here, not the owner, sets the origin of a control's bounds.
    auto make = [this](auto* c, const char* name, forms::TWinControl* parent) {
      c->Name = name;
      c->SetParent(parent);
      return c;
    };
    bottom = make(new RecordingLabel(this), "bottom", this);
    bottom->SetBounds(0, 0, 50, 30);
    bottom->SetAlign(forms::TAlign::alBottom);
    above = make(new RecordingLabel(this), "above", this);
    above->SetBounds(0, 0, 50, 20);
    above->SetAlign(forms::TAlign::alBottom);
    // Besides the form, only this label gets a font of its own; inner, by contrast, follows the
    // form's font when that is scaled.
    above->SetFont(forms::TFont{"MS Serif", 32, true});
    panel = make(new RecordingPanel(this), "panel", this);
    panel->SetBounds(101, 50, 201, 99);
    // Relative to the panel: on the form this label starts at (104, 55), which is why the click
    // tests find it at (130, 60).
    inner = make(new RecordingLabel(this), "inner", panel);
    inner->SetBounds(3, 5, 60, 13);
    picture = new forms::TImage(this);
    picture->Name = "picture";
    picture->SetParent(this);
    picture->SetBounds(20, 20, 100, 100);
    timer = new RecordingTimer(this);
    timer->Name = "last";
    timer->SetEnabled(false);
    OnCreate = [this](TForm*) { loadLog->push_back("OnCreate"); };
    OnShow = [this](TForm*) { loadLog->push_back("OnShow"); };
    DesignVisible = true;
  }
  void Loaded() override { loadLog->push_back("form"); }
  RecordingLabel* bottom;
  RecordingLabel* above;
  RecordingPanel* panel;
  RecordingLabel* inner;
  forms::TImage* picture;
  RecordingTimer* timer;
};

class FormModel : public testing_support::HeadlessTest {
 protected:
  // Loaded and the OnCreate and OnShow handlers write through this pointer without a null check,
  // so it has to be set before a form is created.
  FormModel() { loadLog = &log; }
  ~FormModel() override { loadLog = nullptr; }
  std::vector<std::string> log;
  forms::TApplication app;
};

TEST_F(FormModel, CreationLoadsFormThenComponentsWithPanelsAfterTheirControls) {
  TestForm* form = nullptr;
  app.CreateForm(form);
  // The components follow creation order except that the panel waits for inner, which lies on it.
  // The picture is a plain TImage and leaves no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"form", "bottom", "above", "inner", "panel", "last",
                                           "OnCreate", "OnShow"}));
  EXPECT_EQ(app.MainForm(), form);
  EXPECT_TRUE(form->HandleAllocated());
  TestForm* second = nullptr;
  app.CreateForm(second);
  // The first form created stays the main form.
  EXPECT_EQ(app.MainForm(), form);
}

TEST_F(FormModel, BottomAlignedControlsStackFromTheBottomEdgeAtFullWidth) {
  TestForm* form = nullptr;
  app.CreateForm(form);
  // The label aligned first takes the edge, 300 - 30 = 270, and the next one rests on it, 270 - 20
  // = 250. Their design width of 50 gives way to the form's width.
  EXPECT_EQ(form->bottom->BoundsRect(), (forms::TRect{0, 270, 400, 30}));
  EXPECT_EQ(form->above->BoundsRect(), (forms::TRect{0, 250, 400, 20}));
  form->SetBounds(0, 0, 640, 480);
  EXPECT_EQ(form->bottom->BoundsRect(), (forms::TRect{0, 450, 640, 30}));
  EXPECT_EQ(form->above->BoundsRect(), (forms::TRect{0, 430, 640, 20}));
}

TEST_F(FormModel, ScaleByRoundsBoundsAndOwnFontsAndKeepsTheFormsBounds) {
  TestForm* form = nullptr;
  app.CreateForm(form);
  form->ScaleBy(152, 400);
  EXPECT_EQ(form->BoundsRect(), (forms::TRect{10, 20, 400, 300}));
  // The factor is 152 / 400 = 0.38, and each value is rounded on its own: left 101 gives 38.38, so
  // 38, while height 99 gives 37.62, so 38.
  EXPECT_EQ(form->panel->BoundsRect(), (forms::TRect{38, 19, 76, 38}));
  EXPECT_EQ(form->inner->BoundsRect(), (forms::TRect{1, 2, 23, 5}));
  EXPECT_EQ(form->above->Font().Height, 12);  // its own font: 32 × 152 / 400 = 12.16
  EXPECT_EQ(form->Font().Height, 4);          // the form's font: 11 × 0.38 = 4.18
  EXPECT_EQ(form->inner->Font().Height, 4);   // inherited from the form
  EXPECT_EQ(form->bottom->Height(), 11);      // 30 × 0.38 = 11.4, still stacked at the bottom
  // The form keeps its height of 300, so the label's top is 300 - 11.
  EXPECT_EQ(form->bottom->Top(), 289);
}

TEST_F(FormModel, ScreenFontOtherThan13PixelsScalesTheFormOnceAtLoad) {
  // Has to come before CreateForm, because the scaling by 16 / 13 takes place while the form
  // loads. Unlike ScaleBy, it resizes the form as well.
  os.formFontTextHeight = 16;
  TestForm* form = nullptr;
  app.CreateForm(form);
  EXPECT_EQ(form->Width(), 492);  // 400 × 16 / 13 = 492.3
  EXPECT_EQ(form->Height(), 369);
  EXPECT_EQ(form->panel->BoundsRect(), (forms::TRect{124, 62, 247, 122}));
  EXPECT_EQ(form->above->Font().Height, 39);
  // The label's height becomes 30 × 16 / 13 = 36.9, so 37.
  EXPECT_EQ(form->bottom->Top(), 369 - 37);
}

TEST_F(FormModel, BoundsAreOuterBoundsAndTheClientAreaIsWhatTheFrameLeaves) {
  using forms::TFormBorderStyle;
  // Each pair is the width and height that the frame takes from the outer bounds; bsNone has no
  // entry and takes nothing.
  os.frames = {{TFormBorderStyle::bsSizeable, {16, 39}},
               {TFormBorderStyle::bsSingle, {6, 29}},
               {TFormBorderStyle::bsDialog, {6, 25}}};
  TestForm* form = nullptr;
  app.CreateForm(form);
  const struct {
    TFormBorderStyle style;
    int frameWidth, frameHeight;
  } cases[] = {{TFormBorderStyle::bsSizeable, 16, 39},
               {TFormBorderStyle::bsSingle, 6, 29},
               {TFormBorderStyle::bsDialog, 6, 25},
               {TFormBorderStyle::bsNone, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    form->SetBorderStyle(c.style);
    // Needed in each round, since the client size set at the end of the previous one has changed
    // the outer bounds.
    form->SetBounds(10, 20, 400, 300);
    EXPECT_EQ(form->ClientWidth(), 400 - c.frameWidth);
    EXPECT_EQ(form->ClientHeight(), 300 - c.frameHeight);
    // The controls that follow the edges follow the inside.
    EXPECT_EQ(form->bottom->BoundsRect(),
              (forms::TRect{0, 270 - c.frameHeight, 400 - c.frameWidth, 30}));
    // Setting the client size moves the outer size: with the sizeable frame 200 + 16 = 216 and 100
    // + 39 = 139. The label then stands at 100 - 30 = 70.
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    EXPECT_EQ(form->BoundsRect(), (forms::TRect{10, 20, 200 + c.frameWidth, 100 + c.frameHeight}));
    EXPECT_EQ(form->bottom->Top(), 70);
  }
  // A frame too large for the bounds leaves an empty inside, never a negative one.
  form->SetBorderStyle(TFormBorderStyle::bsSizeable);
  form->SetBounds(0, 0, 10, 10);
  EXPECT_EQ(form->ClientWidth(), 0);
  EXPECT_EQ(form->ClientHeight(), 0);
}

TEST_F(FormModel, LoadScalingScalesTheClientAreaAndKeepsTheFrame) {
  os.frames = {{forms::TFormBorderStyle::bsSizeable, {16, 39}}};
  os.formFontTextHeight = 16;
  TestForm* form = nullptr;
  app.CreateForm(form);
  EXPECT_EQ(form->ClientWidth(), 473);  // 384 × 16 / 13 = 472.6
  EXPECT_EQ(form->ClientHeight(), 321);  // 261 × 16 / 13 = 321.2
  // Scaling the outer width of 400 would have given 492; the frame's 16 pixels are added unscaled,
  // which gives 489.
  EXPECT_EQ(form->Width(), 473 + 16);
  EXPECT_EQ(form->Height(), 321 + 39);
}

TEST_F(FormModel, CloseAsksTheQueryThenClosesThenEndsTheApplicationForTheMainForm) {
  TestForm* form = nullptr;
  app.CreateForm(form);
  TestForm* other = nullptr;
  app.CreateForm(other);
  // Captured by reference, so the second Close sees the changed answer.
  bool allow = false;
  form->OnCloseQuery = [&](TForm*, bool& canClose) {
    log.push_back("query");
    canClose = allow;
  };
  form->OnClose = [&](TForm*, forms::TCloseAction&) { log.push_back("close"); };
  // Drops the entries from loading both forms, leaving only what Close records.
  log.clear();
  form->Close();
  // A refused query stops the close before OnClose, and the application keeps running.
  EXPECT_EQ(log, (std::vector<std::string>{"query"}));
  EXPECT_FALSE(app.Terminated());
  allow = true;
  form->Close();
  EXPECT_EQ(log, (std::vector<std::string>{"query", "query", "close"}));
  EXPECT_TRUE(app.Terminated());

  other->Show();
  other->Close();  // not the main form: only hidden
  EXPECT_FALSE(other->Visible());
}

TEST_F(FormModel, RunEndsAtOnceWhenTerminationWasRequestedDuringCreation) {
  TestForm* form = nullptr;
  app.CreateForm(form);
  bool inputRan = false;
  // Due at once, so it would run if the loop were entered at all.
  os.At(0, [&] { inputRan = true; });
  app.Terminate();
  app.Run();
  EXPECT_FALSE(inputRan);
  EXPECT_FALSE(Called("LoopGaveUp"));
}

TEST_F(FormModel, MouseMovesGoToTheControlUnderThePointerInItsOwnCoordinates) {
  TestForm* form = nullptr;
  app.CreateForm(form);
  std::vector<std::string> reports;
  form->OnMouseMove = [&](TControl*, int x, int y) {
    reports.push_back("form " + std::to_string(x) + "," + std::to_string(y));
  };
  form->picture->OnMouseMove = [&](TControl*, int x, int y) {
    reports.push_back("picture " + std::to_string(x) + "," + std::to_string(y));
  };
  form->MouseMove(5, 5);      // bare form
  form->MouseMove(30, 40);    // picture at (20, 20)
  form->MouseMove(200, 280);  // a bottom label: it takes the move and has no handler
  form->panel->Hide();
  // The point lies within the panel's 101 to 301 by 50 to 148, and a hidden control no longer
  // takes the move.
  form->MouseMove(250, 60);   // where the hidden panel was: bare form
  EXPECT_EQ(reports, (std::vector<std::string>{"form 5,5", "picture 10,20", "form 250,60"}));
}

TEST_F(FormModel, AClickRunsTheClickOfTheEnabledControlUnderThePointerAndOnlyLabelsAreLinks) {
  TestForm* form = nullptr;
  app.CreateForm(form);
  std::vector<std::string> clicks;
  // The form gets a handler too, so the bare-form case shows that its click is not run, rather
  // than that none was set. The label named above is left without one.
  for (TControl* c : std::vector<TControl*>{form, form->picture, form->panel, form->inner,
                                            form->bottom})
    c->OnClick = [&clicks](TControl* sender) { clicks.push_back(sender->Name); };
  const struct {
    int x, y;
    const char* clicked;  // nullptr: no click runs
    bool link;
  } cases[] = {
      {30, 40, "picture", false},  // a picture takes clicks, but is no link
      {130, 60, "inner", true},    // a label inside a panel
      {250, 120, "panel", false},  // the panel around it
      {200, 280, "bottom", true},  // a bottom-aligned label
      {200, 255, nullptr, false},  // a label without a click handler
      {5, 5, nullptr, false},      // the bare form takes no click
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    clicks.clear();
    form->MouseClick(c.x, c.y);
    EXPECT_EQ(clicks, c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{});
    EXPECT_EQ(form->LinkAt(c.x, c.y), c.link);
  }
  // A disabled control passes the click to what it lies on, and is no link; nothing inside a
  // disabled panel takes a click.
  form->picture->SetEnabled(false);
  form->inner->SetEnabled(false);
  clicks.clear();
  form->MouseClick(30, 40);
  form->MouseClick(130, 60);
  // The click at (30, 40) falls through the disabled picture to the bare form and runs nothing;
  // the one at (130, 60) passes from inner to the panel.
  EXPECT_EQ(clicks, std::vector<std::string>{"panel"});
  EXPECT_FALSE(form->LinkAt(130, 60));
  form->inner->SetEnabled(true);
  form->panel->SetEnabled(false);
  clicks.clear();
  form->MouseClick(130, 60);
  EXPECT_EQ(clicks, std::vector<std::string>{});
  EXPECT_FALSE(form->LinkAt(130, 60));
}

TEST_F(FormModel, EnterAndEscClickTheDialogButtonsWhileTheyShowOtherwiseKeysReachTheForm) {
  TestForm* form = nullptr;
  app.CreateForm(form);
  auto* ok = new forms::TBitBtn(form);
  // The button lies on the panel, so hiding the panel also takes Enter away from it and the key
  // reaches the form.
  ok->SetParent(form->panel);
  ok->Default = true;
  std::vector<std::string> events;
  ok->OnClick = [&](TControl*) { events.push_back("ok"); };
  form->OnKeyPress = [&](TForm*, char& key) { events.push_back(std::string("key ") + key); };
  form->KeyPress('\r');
  form->KeyPress(27);  // no cancel button: the form gets it
  form->panel->Hide();
  form->KeyPress('\r');
  EXPECT_EQ(events, (std::vector<std::string>{"ok", "key \x1b", "key \r"}));
}

// An index is limited to the range -1 to count - 1, here -1 to 2: -100 becomes -1 and 1000 becomes
// 2.
TEST_F(FormModel, RadioGroupSelectionIsLimitedToItsItems) {
  forms::TRadioGroup group(nullptr);
  group.Items = {"1", "2", "3"};
  const struct {
    int requested, selected;
  } cases[] = {{1, 1}, {-1, -1}, {-2, -1}, {-100, -1}, {2, 2}, {3, 2}, {1000, 2}};
  for (const auto& c : cases) {
    group.SetItemIndex(c.requested);
    EXPECT_EQ(group.ItemIndex(), c.selected) << c.requested;
  }
}

TEST_F(FormModel, TimerTicksEveryIntervalAndRestartsFromANewInterval) {
  forms::TTimer timer(nullptr);
  std::vector<std::int64_t> ticks;
  timer.OnTimer = [&](forms::TTimer*) { ticks.push_back(os.nowMs); };
  timer.SetEnabled(false);
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  os.At(2500, [&] { timer.SetInterval(300); });
  os.At(3000, [&] { timer.SetEnabled(false); });
  os.loopDeadlineMs = 5000;
  os.RunLoop([] { return false; });
  // The interval set at 2500 counts from that moment, giving 2800 rather than 2300 or 3000. The
  // next tick would fall at 3100, but the timer is off from 3000. The loop's condition is never
  // true, so the deadline ends it.
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 2000, 2800}));
}

}  // namespace
