// The About box over the setup panel: modal, its link opens the address, it shows again unchanged.
#include "about/AboutBox.h"

#include <gtest/gtest.h>

#include "host/Program.h"
#include "slideshow/MainForm.h"
#include "support/HeadlessTest.h"

namespace {

// Runs the whole program once per test and keeps borrowed pointers into it: app owns both forms,
// so main and box are valid only as long as app lives.
class AboutBoxTest : public testing_support::HeadlessTest {
 protected:
  AboutBoxTest() {
    // The arguments and the zero deadline must be in place before RunProgram, which runs inside
    // this constructor.
    os.arguments = {"/c"};
    os.loopDeadlineMs = 0;
    host::RunProgram(app);
    // The casts are unchecked and rely on the order of the forms: the main form at 0, the About
    // box at 1. A missing form makes at() throw, but a reordered one would go unnoticed here.
    main = static_cast<slideshow::Tfmmain*>(app.Forms().at(0).get());
    box = static_cast<about::TAboutBox*>(app.Forms().at(1).get());
  }
  forms::TApplication app;
  slideshow::Tfmmain* main = nullptr;
  about::TAboutBox* box = nullptr;
};

TEST_F(AboutBoxTest, HoldsItsDesignTextsAndStaysHiddenUntilAsked) {
  EXPECT_FALSE(box->Visible());
  EXPECT_EQ(box->Caption(), "About Tobble screen saver");
  EXPECT_EQ(box->BoundsRect().Width, 336);
  EXPECT_EQ(box->BoundsRect().Height, 209);
  EXPECT_EQ(box->ProductName->Caption(), "Tobble screen saver");
  EXPECT_EQ(box->Version->Caption(), "Version 1.2.3");
  EXPECT_EQ(box->Label8->Caption(), about::kMakerWebAddress);
  EXPECT_TRUE(box->Label8->Font().Underline);
  EXPECT_EQ(box->ProgramIcon->Picture->Width(), 81);
  EXPECT_EQ(box->ProgramIcon->Picture->Height(), 70);
  EXPECT_TRUE(box->BitBtn2->Default);
}

TEST_F(AboutBoxTest, AboutShowsItModallyTheLinkOpensOncePerClickAndItShowsAgain) {
  std::vector<std::string> seen;
  // The click on BitBtn5 below blocks while the box is open, so whatever must happen meanwhile is
  // posted first. The closure records what it saw in seen, which is checked afterwards.
  os.Post([&] {
    seen.push_back(box->Visible() ? "shown" : "hidden");
    box->Label8->Click();
    box->Label8->Click();
    seen.push_back(box->Visible() ? "still shown" : "closed");
    box->BitBtn2->Click();
  });
  main->BitBtn5->Click();  // returns when the box is closed
  EXPECT_EQ(seen, (std::vector<std::string>{"shown", "still shown"}));
  EXPECT_FALSE(box->Visible());
  EXPECT_EQ(os.CallsStartingWith("ShellExecute(").size(), 2u);
  EXPECT_TRUE(Called("ShellExecute(" + std::to_string(app.Handle()) + ",open," +
                     about::kMakerWebAddress + ",,,1)"));

  os.Post([&] { box->Close(); });  // the close box this time
  main->BitBtn5->Click();
  EXPECT_FALSE(box->Visible());
  EXPECT_TRUE(main->panSetup->Visible());  // the setup panel stays open
  EXPECT_FALSE(app.Terminated());
}

TEST_F(AboutBoxTest, EnterClosesTheBoxThroughItsDefaultButton) {
  // Posted before the click for the same reason: the key has to arrive while the box is modal.
  os.Post([&] { box->KeyPress('\r'); });
  main->BitBtn5->Click();
  EXPECT_FALSE(box->Visible());
  EXPECT_EQ(box->ModalResult, forms::TModalResult::mrOk);
}

}  // namespace
