#include "platform/linux/gtk/PasswordPrompt.h"

#include "platform/linux/Fonts.h"
#include "platform/linux/Pam.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <gdk/gdkx.h>

namespace linuxos {

namespace {
// A prompt left alone this long is cancelled, so the saver goes on and the screen stays locked.
constexpr unsigned kIdleTimeoutSeconds = 60;
constexpr gunichar kBullet = 0x25CF;
// Every key typed into a long hidden entry costs a layout of all that came before it, and PAM
// would cut or refuse more anyway.
constexpr gsize kMostAnswerBytes = kMostPamAnswerBytes;

// What was just typed or pasted, cut from its end until the whole answer fits PAM.
void KeepWithinPam(const Glib::RefPtr<Gtk::EntryBuffer>& buffer, guint position, guint count) {
  while (count > 0 && buffer->get_bytes() > kMostAnswerBytes)
    buffer->delete_text(position + --count, 1);
}
}  // namespace

PasswordPrompt::PasswordPrompt(GtkToolkit& toolkit, const std::string& title,
                               platform::WindowHandle owner)
    : toolkit_(toolkit) {
  window_.set_title(DisplayText(title));
  window_.set_resizable(false);
  window_.set_modal(true);
  window_.set_position(Gtk::WIN_POS_CENTER);
  window_.set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  window_.set_keep_above(true);
  layout_.set_border_width(16);
  question_.set_xalign(0);
  status_.set_xalign(0);
  status_.set_line_wrap(true);
  entry_.set_visibility(false);
  entry_.set_invisible_char(kBullet);
  entry_.set_width_chars(28);
  // A cap in characters that no answer within PAM's bytes reaches; the bytes are kept below.
  entry_.set_max_length(static_cast<int>(kMostAnswerBytes));
  entry_.get_buffer()->signal_inserted_text().connect(
      [this](guint position, const gchar*, guint count) {
        KeepWithinPam(entry_.get_buffer(), position, count);
      });
  buttons_.set_layout(Gtk::BUTTONBOX_END);
  buttons_.set_spacing(8);
  buttons_.add(cancel_);
  buttons_.add(ok_);
  layout_.pack_start(question_, Gtk::PACK_SHRINK);
  layout_.pack_start(entry_, Gtk::PACK_SHRINK);
  layout_.pack_start(status_, Gtk::PACK_SHRINK);
  layout_.pack_start(buttons_, Gtk::PACK_SHRINK);
  window_.add(layout_);
  layout_.show_all();
  ok_.set_can_default(true);
  ok_.signal_clicked().connect([this] { state_ = State::Accepted; });
  // Enter in the entry answers at once; through the default button it would wait for the
  // button's pressed look, and keys typed meanwhile would join this answer.
  entry_.signal_activate().connect([this] { state_ = State::Accepted; });
  cancel_.signal_clicked().connect([this] { state_ = State::Cancelled; });
  window_.signal_delete_event().connect([this](GdkEventAny*) {
    state_ = State::Cancelled;
    return true;
  });
  window_.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        RestartIdleTimeout();
        if (event->keyval != GDK_KEY_Escape) return false;
        state_ = State::Cancelled;
        return true;
      },
      false);
  if (owner) {
    // Owned by another program's window (the one named on the command line), when it exists.
    GdkErrorTrap trap(toolkit_.Display());
    foreignOwner_ = toolkit_.ForeignWindow(static_cast<XWindow>(owner));
    if (foreignOwner_) {
      gtk_widget_realize(GTK_WIDGET(window_.gobj()));
      gdk_window_set_transient_for(Gdk(), foreignOwner_);
    }
    trap.Pop();
  }
}

PasswordPrompt::~PasswordPrompt() {
  idleTimeout_.disconnect();
  window_.hide();
  if (foreignOwner_) g_object_unref(foreignOwner_);
}

GdkWindow* PasswordPrompt::Gdk() const { return gtk_widget_get_window(GTK_WIDGET(window_.gobj())); }

void PasswordPrompt::ShowOnScreen() {
  window_.show();
  window_.present();
}

void PasswordPrompt::RestartIdleTimeout() {
  idleTimeout_.disconnect();
  idleTimeout_ = Glib::signal_timeout().connect_seconds(
      [this] {
        state_ = State::Cancelled;
        return false;
      },
      kIdleTimeoutSeconds);
}

void PasswordPrompt::Wait() {
  state_ = State::Waiting;
  RestartIdleTimeout();
  while (state_ == State::Waiting) g_main_context_iteration(nullptr, TRUE);
  idleTimeout_.disconnect();
}

std::optional<Secret> PasswordPrompt::Ask(const std::string& question, bool hidden) {
  question_.set_text(DisplayText(question));
  entry_.set_visibility(!hidden);
  entry_.set_text("");
  entry_.set_sensitive(true);
  entry_.show();
  cancel_.show();
  ok_.grab_default();
  ShowOnScreen();
  entry_.grab_focus();
  Wait();
  std::optional<Secret> answer;
  // Straight from the entry's buffer: no other copy of the text is made. Clearing the entry
  // wipes its buffer.
  if (state_ == State::Accepted) answer.emplace(gtk_entry_get_text(entry_.gobj()));
  // Until the next question the entry takes nothing; what the user types meanwhile waits in
  // the queue for it.
  entry_.set_text("");
  entry_.set_sensitive(false);
  status_.set_text("");
  return answer;
}

void PasswordPrompt::Tell(const std::string& text) {
  status_.set_text(DisplayText(text));
  ShowOnScreen();
}

void PasswordPrompt::Conclude(const std::string& text) {
  question_.set_text(DisplayText(text));
  entry_.hide();
  status_.set_text("");
  cancel_.hide();
  ok_.grab_default();
  ShowOnScreen();
  ok_.grab_focus();
  Wait();
}

}  // namespace linuxos
