#pragma once
// The component that turns its form into a screen saver: it reads the command line when the
// form has been loaded, enters the preview, full-screen, configuration or password mode, raises
// an event before and after each mode's work, guards the full-screen run, and undoes it all when
// it is destroyed.

#include <functional>
#include <memory>
#include <string>

#include "forms/Controls.h"
#include "forms/Exception.h"
#include "forms/Form.h"
#include "host/MonitorCovers.h"
#include "platform/Platform.h"

namespace host {

enum class TConfigBoxStyle : unsigned char { cbsMessageDlg = 0, cbsPanel = 1 };

class TFormNotOwner : public forms::Exception {
  using forms::Exception::Exception;
};
class TDuplicateComponent : public forms::Exception {
  using forms::Exception::Exception;
};

using TNotifyEvent = std::function<void(forms::TComponent* sender)>;

inline constexpr const char* kDisplayPropertiesCaption = "Display Properties";
inline constexpr const char* kDefaultConfigurationBoxMessage =
    "Screen saver component: one form, four modes, no fuss.";

class TScreenSaver : public forms::TComponent {
 public:
  explicit TScreenSaver(forms::TComponent* owner);
  ~TScreenSaver() override;
  void Loaded() override;

  bool AutoEnable = true;
  bool AutoMaximize = true;
  bool AutoBorderLess = true;
  bool AutoOnTop = true;
  bool PreviewWindow = true;
  bool MainScreenSaver = true;
  bool ConfigurationBox = true;
  TConfigBoxStyle ConfigurationBoxStyle = TConfigBoxStyle::cbsMessageDlg;
  forms::TPanel* ConfigurationBoxPanel = nullptr;
  std::string ConfigurationBoxMessage = kDefaultConfigurationBoxMessage;
  bool SystemKeysDisabled = true;
  bool PasswordSetting = true;
  bool AutoMouseHide = true;
  bool AutoPanelHide = true;
  platform::WindowProcId SavedWindowProc = 0;
  platform::WindowProcId FilterInstance = 0;

  TNotifyEvent OnPreviewActive;
  TNotifyEvent OnMainSaverActive;
  TNotifyEvent OnConfigBoxActive;
  TNotifyEvent OnPasswordSet;
  TNotifyEvent OnBeforePreviewActive;
  TNotifyEvent OnBeforeMainSaverActive;
  TNotifyEvent OnBeforeConfigBoxActive;
  TNotifyEvent OnBeforePasswordSet;

  void SelectMode();
  void DoPreview();
  void DoMainSaver();
  void DoConfigBox();
  void DoPasswordSet();
  bool CanCloseSaver();
  void HookFormWindowProc();
  void FormWindowProc(platform::TMessage& message);
  void UnhookFormWindowProc();

 private:
  void Raise(const TNotifyEvent& event);

  // The other monitors' covers while the full-screen form shows.
  std::unique_ptr<MonitorCovers> covers_;
};

// The form the component acts on (one component per program).
extern forms::TForm* OwnerForm;

}  // namespace host
