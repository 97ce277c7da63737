#pragma once
// GTK 3 started on its own X connection beside ours, sharing GLib's main context with it.

#include <gtkmm.h>

#include "platform/linux/Toolkit.h"
#include "platform/linux/x11/Session.h"

namespace linuxos {

// Traps X errors on the toolkit's connection, as XErrorTrap does on ours.
class GdkErrorTrap {
 public:
  explicit GdkErrorTrap(GdkDisplay* display);
  ~GdkErrorTrap();
  GdkErrorTrap(const GdkErrorTrap&) = delete;
  GdkErrorTrap& operator=(const GdkErrorTrap&) = delete;
  int Pop();

 private:
  GdkDisplay* display_;
  bool popped_ = false;
};

class GtkToolkit final : public Toolkit {
 public:
  // Starts GTK on its own connection to the display; false when it cannot.
  static bool Start();
  // After Start.
  explicit GtkToolkit(Session& session);
  ~GtkToolkit() override;

  std::unique_ptr<forms::FormPeer> CreateDialog(forms::TForm& form, WindowProcs& procs) override;
  void MessageBox(const std::string& text, const std::string& caption) override;
  std::unique_ptr<Prompt> CreatePrompt(const std::string& title,
                                       platform::WindowHandle owner) override;
  std::optional<std::string> ChooseFileToOpen(platform::WindowHandle owner,
                                              const std::string& title, const std::string& start,
                                              const std::string& filterName,
                                              const std::vector<std::string>& patterns) override;

  GdkDisplay* Display() const { return display_; }
  GdkCursor* BlankCursor() const { return blankCursor_; }
  // Another program's window by number; nullptr when there is none (call inside a trap).
  GdkWindow* ForeignWindow(XWindow window) const;
  static XWindow XidOf(GdkWindow* window);

 private:
  Session& session_;
  GdkDisplay* display_ = nullptr;
  GdkCursor* blankCursor_ = nullptr;
};

}  // namespace linuxos
