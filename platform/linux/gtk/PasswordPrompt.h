#pragma once
// The dialog through which PAM asks for passwords: over the running saver (an override-redirect
// window that takes the saver's grab while it is up) or as an ordinary dialog window.

#include <gtkmm.h>

#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/Secret.h"
#include "platform/linux/Session.h"
#include "platform/linux/Toolkit.h"
#include "platform/linux/gtk/GtkToolkit.h"

namespace linuxos {

class PasswordPrompt final : public Prompt, public GrabHolder {
 public:
  using Placement = Prompt::Placement;
  PasswordPrompt(GtkToolkit& toolkit, Session& session, Placement placement,
                 const std::string& title, platform::WindowHandle owner);
  ~PasswordPrompt() override;
  PasswordPrompt(const PasswordPrompt&) = delete;
  PasswordPrompt& operator=(const PasswordPrompt&) = delete;

  std::optional<Secret> Ask(const std::string& question, bool hidden) override;
  void Tell(const std::string& text) override;
  void Conclude(const std::string& text) override;

  // GrabHolder: the prompt's own widgets see their events.
  bool Grab(bool blankCursor) override;
  void Ungrab() override;
  XWindow GrabWindow() const override;

 private:
  enum class State { Waiting, Accepted, Cancelled };
  void Wait();
  void ShowOnScreen();
  void RestartIdleTimeout();

  GdkWindow* Gdk() const;

  GtkToolkit& toolkit_;
  Session& session_;
  Placement placement_;
  Gtk::Window window_;
  Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label question_;
  Gtk::Entry entry_;
  Gtk::Label status_;
  Gtk::ButtonBox buttons_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button ok_{"OK"};
  Gtk::Button cancel_{"Cancel"};
  GdkWindow* foreignOwner_ = nullptr;
  State state_ = State::Waiting;
  bool grabbing_ = false;
  sigc::connection idleTimeout_;
};

}  // namespace linuxos
