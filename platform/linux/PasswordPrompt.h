#pragma once
// The dialog through which PAM asks for passwords: over the running saver (an override-redirect
// window that takes the saver's grab while it is up) or as an ordinary dialog window.

#include <gtkmm.h>

#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/Secret.h"
#include "platform/linux/Session.h"

namespace linuxos {

class PasswordPrompt {
 public:
  enum class Placement { OverSaver, Dialog };
  PasswordPrompt(Session& session, Placement placement, const std::string& title,
                 platform::WindowHandle owner);
  ~PasswordPrompt();
  PasswordPrompt(const PasswordPrompt&) = delete;
  PasswordPrompt& operator=(const PasswordPrompt&) = delete;

  // Shows the question and waits for the answer; nullopt when the user cancels or leaves the
  // prompt alone for a minute.
  std::optional<Secret> Ask(const std::string& question, bool hidden);
  // A text shown below the question until the next one.
  void Tell(const std::string& text);
  // Shows a closing text with an OK button and waits until it is closed.
  void Conclude(const std::string& text);

 private:
  enum class State { Waiting, Accepted, Cancelled };
  void Wait();
  void ShowOnScreen();
  void RestartIdleTimeout();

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
