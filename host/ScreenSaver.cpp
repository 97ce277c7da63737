/*
 * Runs a screen saver from a component on a form, with the command line's mode letter choosing
 * between preview, full screen, password change and configuration. Loaded settles the
 * configuration panel and then, at run time with AutoEnable set, enters the mode through
 * SelectMode. Each mode raises its "before" event, acts according to its own switch and raises its
 * second event, so handlers can still alter the settings in the first. Full screen also hooks the
 * form's window procedure and covers the other monitors; the destructor undoes both and needs the
 * form for it.
 */
#include "host/ScreenSaver.h"

#include "forms/Application.h"
#include "host/CommandLine.h"

namespace host {

// One pointer for the whole program, set by each constructor; a destructor clears it only while it
// still names that component's own owner.
forms::TForm* OwnerForm = nullptr;

namespace {
platform::Platform& Os() { return platform::Services(); }
platform::DesktopService& Desktop() { return Os().Desktop(); }

// The lookup goes by caption, so the application title must be set before a mode starts.
platform::WindowHandle ApplicationTitleWindow() {
  return Desktop().FindWindowByCaption(forms::Application->Title());
}
platform::WindowHandle DisplayProperties() {
  return Desktop().FindWindowByCaption(kDisplayPropertiesCaption);
}
}  // namespace

TScreenSaver::TScreenSaver(forms::TComponent* owner) : TComponent(owner) {
  OwnerForm = dynamic_cast<forms::TForm*>(owner);
  if (!Designing) return;
  if (!OwnerForm)
    throw TFormNotOwner(
        "The TScreenSaver Component does not appear to be on a TForm. What are you trying to do?");
  int savers = 0;
  for (const forms::TComponent* c : owner->Components())
    if (dynamic_cast<const TScreenSaver*>(c)) ++savers;
  if (savers > 1)
    throw TDuplicateComponent("Why would you want more than 1 TScreenSaver component on a Form?");
}

TScreenSaver::~TScreenSaver() {
  if (Designing) return;
  // The covers go first because their input callbacks call into the form.
  covers_.reset();
  UnhookFormWindowProc();
  if (ModeLetter() == "C") Desktop().EnableWindow(DisplayProperties(), true);
  if (SystemKeysDisabled) Desktop().SetScreenSaverRunning(false);
  if (AutoMouseHide) Desktop().ShowCursor(true);
  if (OwnerForm == Owner()) OwnerForm = nullptr;
}

void TScreenSaver::Raise(const TNotifyEvent& event) {
  if (event) event(this);
}

void TScreenSaver::Loaded() {
  TComponent::Loaded();
  bool owned = false;
  if (OwnerForm)
    for (const forms::TComponent* c : OwnerForm->Components())
      if (c == ConfigurationBoxPanel && dynamic_cast<const forms::TPanel*>(c)) owned = true;
  if (!owned) {
    // Falling back to the message style keeps DoConfigBox out of its panel branch, which uses the
    // panel without a null check.
    ConfigurationBoxStyle = TConfigBoxStyle::cbsMessageDlg;
    ConfigurationBoxPanel = nullptr;
  } else if (AutoPanelHide) {
    ConfigurationBoxPanel->Hide();
  }
  if (!Designing && AutoEnable) SelectMode();
}

void TScreenSaver::SelectMode() {
  const std::string letter = ModeLetter();
  if (letter == "P")
    DoPreview();
  else if (letter == "S")
    DoMainSaver();
  else if (letter == "A")
    DoPasswordSet();
  else
    DoConfigBox();
}

void TScreenSaver::DoPreview() {
  Raise(OnBeforePreviewActive);
  if (PreviewWindow) {
    Desktop().ShowWindow(ApplicationTitleWindow(), platform::SW_HIDE);
    Desktop().SetWindowLong(forms::Application->Handle(), platform::GWL_EXSTYLE,
                            platform::WS_EX_TOOLWINDOW | platform::WS_EX_TOPMOST);
    const platform::WindowHandle window = OwnerForm->Handle();
    const auto argument = WindowHandleArgument();
    // Without a usable handle the form stays unparented, yet OnPreviewActive is still raised.
    if (argument && *argument != -1) {
      const platform::WindowHandle parent = *argument;
      // The form takes the parent's style bits; WS_CHILD lets it live inside that window and
      // WS_DISABLED keeps mouse and keyboard input away from it.
      Desktop().SetWindowLong(window, platform::GWL_STYLE,
                              Desktop().GetWindowLong(parent, platform::GWL_STYLE) |
                                  platform::WS_CHILD | platform::WS_DISABLED);
      Desktop().SetWindowLong(window, platform::GWL_EXSTYLE,
                              Desktop().GetWindowLong(parent, platform::GWL_EXSTYLE));
      Desktop().SetParent(window, parent);
      OwnerForm->Position = forms::TPosition::poDesigned;
      // Taking the full screen size first makes the preview a reduced picture of the real run.
      if (AutoMaximize) {
        OwnerForm->SetWidth(Os().Windows().ScreenWidth());
        OwnerForm->SetHeight(Os().Windows().ScreenHeight());
      }
      // The arguments are numerator and denominator: a width of 1216 gives 152/1216, one eighth.
      // SetBounds then fixes the exact size, whatever the height came to.
      OwnerForm->ScaleBy(152, OwnerForm->Width());
      OwnerForm->SetBounds(0, 0, 152, 112);
    }
  }
  Raise(OnPreviewActive);
}

void TScreenSaver::DoMainSaver() {
  Raise(OnBeforeMainSaverActive);
  if (MainScreenSaver) {
    Desktop().ShowWindow(ApplicationTitleWindow(), platform::SW_HIDE);
    if (SystemKeysDisabled) Desktop().SetScreenSaverRunning(true);
    if (AutoMouseHide) Desktop().ShowCursor(false);
    if (AutoMaximize) OwnerForm->SetWindowState(forms::TWindowState::wsMaximized);
    if (AutoBorderLess) OwnerForm->SetBorderStyle(forms::TFormBorderStyle::bsNone);
    if (AutoOnTop) OwnerForm->SetFormStyle(forms::TFormStyle::fsStayOnTop);
    // Comes after the window state and border changes, since the covers fill what the form's
    // bounds leave bare.
    covers_ = std::make_unique<MonitorCovers>(*OwnerForm);
  }
  // Stands outside the switch, so the hook is installed even when MainScreenSaver is off.
  HookFormWindowProc();
  Raise(OnMainSaverActive);
}

void TScreenSaver::DoConfigBox() {
  Raise(OnBeforeConfigBoxActive);
  const bool forC = ModeLetter() == "C";
  if (ConfigurationBox && ConfigurationBoxStyle == TConfigBoxStyle::cbsPanel) {
    for (forms::TComponent* c : OwnerForm->Components()) {
      auto* panel = dynamic_cast<forms::TPanel*>(c);
      if (panel && panel->Name != ConfigurationBoxPanel->Name) panel->Hide();
    }
    ConfigurationBoxPanel->Show();
    ConfigurationBoxPanel->SetLeft(0);
    ConfigurationBoxPanel->SetTop(0);
    ConfigurationBoxPanel->BringToFront();
    OwnerForm->SetWindowState(forms::TWindowState::wsNormal);
    OwnerForm->SetBorderStyle(forms::TFormBorderStyle::bsDialog);
    // The client area is sized after the border style, so that the panel fills the dialog exactly.
    OwnerForm->SetClientWidth(ConfigurationBoxPanel->Width());
    OwnerForm->SetClientHeight(ConfigurationBoxPanel->Height());
    OwnerForm->Position = forms::TPosition::poScreenCenter;
    if (forC) {
      // The dialog stays disabled while the panel is in use; the destructor enables it again.
      Desktop().EnableWindow(DisplayProperties(), false);
      Desktop().SetForegroundWindow(DisplayProperties());
    }
    Raise(OnConfigBoxActive);
  } else if (ConfigurationBox) {
    if (forC) Desktop().EnableWindow(DisplayProperties(), false);
    if (OwnerForm->WindowState() != forms::TWindowState::wsNormal)
      OwnerForm->SetWindowState(forms::TWindowState::wsNormal);
    // Parks the form beyond the left edge while the message shows: a width of 400 gives a left of
    // -500.
    OwnerForm->SetLeft(-OwnerForm->Width() - 100);
    Os().Windows().MessageBox(ConfigurationBoxMessage, "Information");
    Raise(OnConfigBoxActive);
    if (forC) {
      // Enabled before it is brought forward, because a disabled window cannot take input.
      Desktop().EnableWindow(DisplayProperties(), true);
      Desktop().SetForegroundWindow(DisplayProperties());
    }
    forms::Application->Terminate();
  } else {
    Raise(OnConfigBoxActive);
  }
}

void TScreenSaver::DoPasswordSet() {
  Raise(OnBeforePasswordSet);
  if (PasswordSetting) {
    Desktop().ShowWindow(ApplicationTitleWindow(), platform::SW_HIDE);
    OwnerForm->SetWindowState(forms::TWindowState::wsMinimized);
    Desktop().SetWindowLong(forms::Application->Handle(), platform::GWL_EXSTYLE,
                            platform::WS_EX_TOOLWINDOW | platform::WS_EX_TOPMOST);
    const platform::WindowHandle parent = WindowHandleArgument().value_or(0);
    Os().Passwords().ChangePassword(parent);
  }
  Raise(OnPasswordSet);
  // Terminates only after OnPasswordSet, so that its handler still runs.
  if (PasswordSetting) forms::Application->Terminate();
}

// Decides whether the saver may end. Outside mode "S", or when no password is required, it may;
// otherwise only an explicit false from VerifyPassword keeps it running, and no answer lets it
// close.
bool TScreenSaver::CanCloseSaver() {
  const platform::WindowHandle foreground = Desktop().GetForegroundWindow();
  // The pointer has to be visible for the password prompt; a refusal hides it again below.
  if (AutoMouseHide) Desktop().ShowCursor(true);
  if (ModeLetter() != "S") return true;
  if (!Os().Passwords().PasswordRequired()) return true;
  const std::optional<bool> verified = Os().Passwords().VerifyPassword(foreground);
  if (!verified || *verified) return true;
  if (AutoMouseHide) Desktop().ShowCursor(false);
  return false;
}

void TScreenSaver::HookFormWindowProc() {
  if (!Owner()) return;
  auto& procs = Os().WindowProcs();
  const platform::WindowHandle window = OwnerForm->Handle();
  // The old procedure is saved before the filter goes in, because FormWindowProc forwards to it
  // from the first message on.
  SavedWindowProc = procs.GetWindowProc(window);
  FilterInstance = procs.MakeObjectInstance([this](platform::TMessage& m) { FormWindowProc(m); });
  procs.SetWindowProc(window, FilterInstance);
}

void TScreenSaver::FormWindowProc(platform::TMessage& message) {
  if (!Owner()) return;
  // Swallows the system's request to start a screen saver while this one has the form hooked;
  // other messages go on to the saved procedure.
  if (message.Msg == platform::WM_SYSCOMMAND && message.WParam == platform::SC_SCREENSAVE) {
    message.Result = 0;
    return;
  }
  message.Result = Os().WindowProcs().CallWindowProc(SavedWindowProc, OwnerForm->Handle(),
                                                     message.Msg, message.WParam, message.LParam);
}

void TScreenSaver::UnhookFormWindowProc() {
  auto& procs = Os().WindowProcs();
  // HandleAllocated is asked before Handle, which would otherwise create a window just to unhook
  // it.
  if (Owner() && SavedWindowProc && OwnerForm->HandleAllocated() &&
      procs.IsWindow(OwnerForm->Handle()))
    procs.SetWindowProc(OwnerForm->Handle(), SavedWindowProc);
  // Freed only after the window has its old procedure back, or messages would reach a released
  // filter. Zeroing both fields makes a repeated call harmless.
  if (FilterInstance) procs.FreeObjectInstance(FilterInstance);
  SavedWindowProc = 0;
  FilterInstance = 0;
}

}  // namespace host
