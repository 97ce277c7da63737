/*
 * A modal window that turns clicks and keys into blocking calls: Ask and Conclude show it, then
 * run GLib's main loop until a handler moves state_ off Waiting. Tell only shows a text and
 * returns at once. The same window serves a whole series of questions.
 */
#pragma once
// The dialog through which the password mode's PAM transaction asks for passwords.

#include <gtkmm.h>

#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/Secret.h"
#include "platform/linux/Toolkit.h"
#include "platform/linux/gtk/GtkToolkit.h"

namespace linuxos {

class PasswordPrompt final : public Prompt {
 public:
  PasswordPrompt(GtkToolkit& toolkit, const std::string& title, platform::WindowHandle owner);
  ~PasswordPrompt() override;
  PasswordPrompt(const PasswordPrompt&) = delete;
  PasswordPrompt& operator=(const PasswordPrompt&) = delete;

  std::optional<Secret> Ask(const std::string& question, bool hidden) override;
  void Tell(const std::string& text) override;
  void Conclude(const std::string& text) override;

 private:
  // Cancelled stands for the Cancel button, Escape, closing the window and the idle timeout alike.
  enum class State { Waiting, Accepted, Cancelled };
  void Wait();
  void ShowOnScreen();
  void RestartIdleTimeout();

  GdkWindow* Gdk() const;

  GtkToolkit& toolkit_;
  Gtk::Window window_;
  Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label question_;
  Gtk::Entry entry_;
  Gtk::Label status_;
  Gtk::ButtonBox buttons_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button ok_{"OK"};
  Gtk::Button cancel_{"Cancel"};
  // A reference of our own, released in the destructor; null without an owner or when its window
  // was not found.
  GdkWindow* foreignOwner_ = nullptr;
  State state_ = State::Waiting;
  sigc::connection idleTimeout_;
};

}  // namespace linuxos
