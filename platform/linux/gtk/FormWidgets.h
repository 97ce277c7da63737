#pragma once
// The form's radio groups and glyph buttons as real GTK widgets on the form's canvas, placed
// where the model puts them. Their clicks come back as commands through the form's window
// procedure; running a command changes the model (SetItemIndex, Click).

#include <gtkmm.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "forms/Form.h"

namespace linuxos {

class FormWidgets {
 public:
  // `command` sends a command id to the form's window procedure.
  FormWidgets(Gtk::Fixed& canvas, std::function<void(int id)> command);
  FormWidgets(const FormWidgets&) = delete;
  FormWidgets& operator=(const FormWidgets&) = delete;

  // Creates the widgets of new controls, then places and updates them all from the model.
  void Sync(forms::TForm& form);
  // Whether the form shows any of its widgets now (a dialog, not the bare saver).
  bool AnyShowing() const;
  void RunCommand(int id);
  // Gives the focus to the first control in tab order.
  void FocusFirst();

 private:
  struct Entry {
    forms::TControl* control = nullptr;
    Gtk::Widget* widget = nullptr;  // owned by the canvas
    Gtk::Label* label = nullptr;    // a button's caption
    Gtk::Image* image = nullptr;    // a button's glyph
    Glib::RefPtr<Gdk::Pixbuf> glyph, disabledGlyph;  // the images for enabled and disabled
    std::vector<Gtk::RadioButton*> radios;
    std::unique_ptr<Gtk::RadioButton> none;  // active while no item is selected
  };
  void Collect(forms::TWinControl& parent, std::vector<forms::TControl*>& found);
  Entry MakeRadioGroup(forms::TRadioGroup& group);
  Entry MakeButton(forms::TBitBtn& button);
  int AddCommand(std::function<void()> action);
  void Update(Entry& entry);
  void ApplyFocusChain();

  Gtk::Fixed& canvas_;
  std::function<void(int)> command_;
  std::map<forms::TControl*, Entry> entries_;
  std::map<int, std::function<void()>> commands_;
  int nextCommand_ = 1;
  bool updating_ = false;
};

}  // namespace linuxos
