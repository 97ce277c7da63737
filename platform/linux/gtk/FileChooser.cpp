/*
 * Runs a modal GTK dialog for opening one file and returns the chosen path, or nullopt when there
 * is none. Filters and the starting place are set first, then the dialog is tied to the owner's
 * window if that can be found, and only then does it run.
 */
#include "platform/linux/gtk/FileChooser.h"

#include <filesystem>
#include <system_error>

#include "platform/linux/Fonts.h"
#include "platform/linux/gtk/GtkToolkit.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <gdk/gdkx.h>

namespace linuxos {

namespace {
// Opens in the folder of `start` with it selected, or in `start` when it is a folder; a path
// that is gone opens its folder, if that is still there.
void StartAt(Gtk::FileChooserDialog& dialog, const std::string& start) {
  namespace fs = std::filesystem;
  // With an error code these checks don't throw; a path that cannot be examined counts as absent.
  std::error_code error;
  const fs::path path(start);
  // Folders are tested first because exists() is true for them too, and would select the folder
  // instead of opening it.
  if (fs::is_directory(path, error))
    dialog.set_current_folder(start);
  else if (fs::exists(path, error))
    dialog.set_filename(start);
  else if (fs::is_directory(path.parent_path(), error))
    dialog.set_current_folder(path.parent_path().string());
}
}  // namespace

std::optional<std::string> ChooseFileToOpen(GtkToolkit& toolkit, platform::WindowHandle owner,
                                            const std::string& title, const std::string& start,
                                            const std::string& filterName,
                                            const std::vector<std::string>& patterns) {
  Gtk::FileChooserDialog dialog(DisplayText(title), Gtk::FILE_CHOOSER_ACTION_OPEN);
  dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dialog.add_button("_Open", Gtk::RESPONSE_ACCEPT);
  dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  dialog.set_modal(true);
  dialog.set_position(Gtk::WIN_POS_CENTER);
  dialog.set_local_only(true);
  const auto offered = Gtk::FileFilter::create();
  offered->set_name(DisplayText(filterName));
  for (const std::string& pattern : patterns) offered->add_pattern(pattern);
  const auto all = Gtk::FileFilter::create();
  all->set_name("All files");
  all->add_pattern("*");
  dialog.add_filter(offered);
  dialog.add_filter(all);
  if (!start.empty()) StartAt(dialog, start);

  GdkWindow* ownerWindow = nullptr;
  if (owner) {
    // The owner belongs to another program and may vanish at any moment, so the X calls on it run
    // under the trap.
    GdkErrorTrap trap(toolkit.Display());
    ownerWindow = toolkit.ForeignWindow(static_cast<XWindow>(owner));
    if (ownerWindow) {
      // The dialog has no GdkWindow until it is realized, and the owner must be set on one before
      // run() shows it.
      gtk_widget_realize(GTK_WIDGET(dialog.gobj()));
      gdk_window_set_transient_for(gtk_widget_get_window(GTK_WIDGET(dialog.gobj())), ownerWindow);
    }
    trap.Pop();
  }
  const int response = dialog.run();
  dialog.hide();
  // The reference is released before the returns below, so cancelling frees it too.
  if (ownerWindow) g_object_unref(ownerWindow);
  // Closing the dialog's window gives another response than Cancel, so everything but Open counts
  // as no choice.
  if (response != Gtk::RESPONSE_ACCEPT) return std::nullopt;
  const std::string chosen = dialog.get_filename();
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

}  // namespace linuxos
