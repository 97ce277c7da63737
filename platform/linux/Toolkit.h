#pragma once
// The dialogs' toolkit (GTK 3 with gtkmm). It lives in a module of its own, loaded and started
// when a mode that shows dialogs starts: the saver, its preview and its lock never map the
// toolkit's libraries.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/Peer.h"
#include "platform/Platform.h"
#include "platform/linux/Secret.h"

namespace linuxos {

class Session;
class WindowProcs;

// The dialog through which the password mode's PAM transaction asks for passwords.
class Prompt {
 public:
  virtual ~Prompt() = default;
  // Shows the question and waits for the answer; nullopt when the user cancels or leaves the
  // prompt alone for a minute.
  virtual std::optional<Secret> Ask(const std::string& question, bool hidden) = 0;
  // A text shown below the question until the next one.
  virtual void Tell(const std::string& text) = 0;
  // Shows a closing text with an OK button and waits until it is closed.
  virtual void Conclude(const std::string& text) = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  // The native side of a form with a border: a dialog window with the toolkit's widgets.
  virtual std::unique_ptr<forms::FormPeer> CreateDialog(forms::TForm& form, WindowProcs& procs) = 0;
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
  // Owned by another program's window when `owner` names one.
  virtual std::unique_ptr<Prompt> CreatePrompt(const std::string& title,
                                               platform::WindowHandle owner) = 0;
  // As FileDialogService::ChooseFileToOpen.
  virtual std::optional<std::string> ChooseFileToOpen(platform::WindowHandle owner,
                                                      const std::string& title,
                                                      const std::string& start,
                                                      const std::string& filterName,
                                                      const std::vector<std::string>& patterns) = 0;
};

// The module's entry point: the started toolkit, or nullptr with the reason.
using CreateToolkitFunction = Toolkit* (*)(Session& session, std::string& reason);
inline constexpr const char* kCreateToolkitSymbol = "tobble_create_toolkit";

// Loads the module of this very build from beside the program, or from
// ../lib/tobble-screensaver/ where it is installed, and starts it; nullptr, with each place
// looked at and how it failed there, when it cannot.
std::unique_ptr<Toolkit> LoadToolkit(Session& session, std::string& reason);

}  // namespace linuxos
