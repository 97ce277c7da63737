#include "platform/linux/gtk/FormWindow.h"

#include <algorithm>

#include "platform/linux/EndWithWindow.h"
#include "platform/linux/Fonts.h"
#include "platform/linux/FormMessages.h"
#include "platform/linux/Timings.h"

// Xlib last: its macros (KeyPress, Status, None...) would break the headers above.
#include <gdk/gdkx.h>

namespace linuxos {

namespace {
forms::TColor ToColor(const Gdk::RGBA& rgba) {
  auto channel = [](double v) { return static_cast<forms::TColor>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return channel(rgba.get_red()) | channel(rgba.get_green()) << 8 | channel(rgba.get_blue()) << 16;
}
}  // namespace

bool FormCanvas::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (paint) paint(cr->cobj());
  return Gtk::Fixed::on_draw(cr);
}

FormWindow::FormWindow(GtkToolkit& toolkit, Session& session, WindowProcs& procs,
                       forms::TForm& form)
    : toolkit_(toolkit),
      session_(session),
      procs_(procs),
      form_(form),
      painter_(ThemePalette()),
      widgets_(canvas_, [this](int id) {
        if (handle_ && session_.Windows().InputEnabled(handle_)) procs_.Send(handle_, platform::WM_COMMAND, id, 0);
      }) {
  window_.add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
                     Gdk::KEY_PRESS_MASK | Gdk::STRUCTURE_MASK);
  window_.set_resizable(false);
  window_.add(canvas_);
  canvas_.show();
  canvas_.paint = [this](cairo_t* cr) {
    painter_.Paint(cr, form_);
    if (mapped_) Timings::Get().FramePainted();
  };
  window_.signal_key_press_event().connect(sigc::mem_fun(*this, &FormWindow::OnKey), false);
  window_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &FormWindow::OnMotion), false);
  window_.signal_button_release_event().connect(
      sigc::mem_fun(*this, &FormWindow::OnButtonRelease), false);
  window_.signal_delete_event().connect(sigc::mem_fun(*this, &FormWindow::OnDelete), false);
  window_.signal_map_event().connect(sigc::mem_fun(*this, &FormWindow::OnMap), false);
  window_.signal_unmap_event().connect(sigc::mem_fun(*this, &FormWindow::OnUnmap), false);
  // gtkmm has no wrapper for it: the X window went away under us (its parent was destroyed).
  destroyHandler_ = g_signal_connect(window_.gobj(), "destroy-event",
                                     G_CALLBACK(&FormWindow::OnDestroyEvent), this);
}

FormWindow::~FormWindow() {
  syncIdle_.disconnect();
  g_signal_handler_disconnect(window_.gobj(), destroyHandler_);
  if (handle_) {
    procs_.RemoveWindow(handle_);
    session_.Unregister(handle_);
  }
  // A window whose parent is already gone may answer with X errors while it is taken down.
  GdkErrorTrap trap(toolkit_.Display());
  window_.hide();
  if (foreignParent_) g_object_unref(foreignParent_);
}

Palette FormWindow::ThemePalette() {
  Palette palette;
  Gdk::RGBA color;
  auto style = window_.get_style_context();
  if (style->lookup_color("theme_bg_color", color)) palette.face = ToColor(color);
  if (style->lookup_color("theme_fg_color", color)) palette.text = ToColor(color);
  return palette;
}

GdkWindow* FormWindow::Gdk() const { return gtk_widget_get_window(GTK_WIDGET(window_.gobj())); }

platform::WindowHandle FormWindow::Handle() {
  if (handle_) return handle_;
  ApplyGeometry();
  ApplyDecorations();
  gtk_widget_realize(GTK_WIDGET(window_.gobj()));
  handle_ = static_cast<platform::WindowHandle>(GtkToolkit::XidOf(Gdk()));
  procs_.AddWindow(handle_, [this](platform::TMessage& m) { OwnProcedure(m); });
  session_.Register(handle_, this);
  return handle_;
}

void FormWindow::Show() {
  Handle();
  Sync();
  // A dialog shown over another of our windows is modal to it (the About box over the setup
  // panel).
  for (OwnWindow* other : session_.Windows().OtherMappedWindows(this))
    if (auto* owner = dynamic_cast<FormWindow*>(other);
        owner && form_.BorderStyle() == forms::TFormBorderStyle::bsDialog) {
      window_.set_transient_for(owner->window_);
      window_.set_modal(true);
      break;
    }
  window_.show();
  if (!shownOnce_) {
    shownOnce_ = true;
    widgets_.FocusFirst();
  }
  if (!foreignParent_) window_.present();
}

void FormWindow::Hide() {
  Gtk::Window* owner = window_.get_transient_for();
  window_.set_modal(false);
  window_.unset_transient_for();
  window_.hide();
  // The keyboard goes back to the window the dialog was shown over, as it would under a
  // window manager.
  if (owner && owner->get_visible()) owner->present();
}

void FormWindow::Changed() { ScheduleSync(); }

void FormWindow::ScheduleSync() {
  if (syncIdle_.connected()) return;
  // Before GTK's own redraw, so that a change and its paint come in one frame.
  syncIdle_ = Glib::signal_idle().connect(
      [this] {
        Sync();
        return false;
      },
      G_PRIORITY_HIGH_IDLE);
}

void FormWindow::Sync() {
  syncIdle_.disconnect();
  painter_.SizeLabels(form_);
  ApplyGeometry();
  ApplyDecorations();
  widgets_.Sync(form_);
  Invalidate(changes_.Damage(form_));
}

void FormWindow::ApplyGeometry() {
  const forms::TRect bounds = form_.BoundsRect();
  if (bounds == applied_) return;
  applied_ = bounds;
  const int w = std::max(bounds.Width, 1), h = std::max(bounds.Height, 1);
  canvas_.set_size_request(w, h);
  window_.resize(w, h);
  // A top-level form's coordinates count from the primary monitor's top left.
  const ScreenArea origin = foreignParent_ ? ScreenArea{} : session_.Monitors().front();
  window_.move(origin.x + bounds.Left, origin.y + bounds.Top);
}

void FormWindow::ApplyDecorations() {
  // Each of these is an X property change that a window manager reacts to: only on a change.
  const Decorations wanted{form_.Caption(), form_.BorderStyle(), form_.FormStyle()};
  if (appliedDecorations_ == wanted) return;
  appliedDecorations_ = wanted;
  window_.set_title(DisplayText(wanted.caption));
  window_.set_decorated(wanted.border != forms::TFormBorderStyle::bsNone);
  if (wanted.border == forms::TFormBorderStyle::bsDialog &&
      !gtk_widget_get_realized(GTK_WIDGET(window_.gobj())))
    window_.set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  window_.set_keep_above(wanted.style == forms::TFormStyle::fsStayOnTop);
}

void FormWindow::Invalidate(const forms::TRect& r) {
  if (r.Width > 0 && r.Height > 0) canvas_.queue_draw_area(r.Left, r.Top, r.Width, r.Height);
}

void FormWindow::Repaint(const forms::TControl& control, const std::optional<forms::TRect>&) {
  if (!mapped_) return;
  // Paint now, widgets and all: the main loop would hold the paint back to the next frame.
  // (A picture's changing band matters only on the saver's own window.)
  Invalidate(forms::TRect{control.FormLeft(), control.FormTop(), control.Width(), control.Height()});
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(Gdk(), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_flush(toolkit_.Display());
}

void FormWindow::ApplyCursor() {
  GdkWindow* window = Gdk();
  if (!window) return;
  if (session_.CursorHidden()) {
    gdk_window_set_cursor(window, toolkit_.BlankCursor());
  } else if (overLink_) {
    GdkCursor* hand = gdk_cursor_new_for_display(toolkit_.Display(), GDK_HAND2);
    gdk_window_set_cursor(window, hand);
    g_object_unref(hand);
  } else {
    gdk_window_set_cursor(window, nullptr);
  }
}

bool FormWindow::Reparent(platform::WindowHandle parent) {
  Handle();
  GdkWindow* newParent = nullptr;
  {
    // One trap around the whole sequence: X reports errors late, with the next round trip.
    GdkErrorTrap trap(toolkit_.Display());
    if (parent) {
      newParent = toolkit_.ForeignWindow(static_cast<XWindow>(parent));
      if (!newParent) return false;
    }
    gdk_window_reparent(Gdk(), newParent ? newParent : gdk_get_default_root_window(), 0, 0);
    if (trap.Pop() != 0) {
      if (newParent) g_object_unref(newParent);
      return false;
    }
  }
  if (foreignParent_) g_object_unref(foreignParent_);
  foreignParent_ = newParent;
  applied_ = forms::TRect{-1, -1, -1, -1};
  ApplyGeometry();
  return true;
}

// ---- Input: every event becomes a message through the window's procedure chain ----

bool FormWindow::FormPoint(GdkWindow* eventWindow, double x, double y, double rootX, double rootY,
                           int& formX, int& formY) const {
  GdkWindow* own = Gdk();
  if (!own) return false;
  if (eventWindow == own) {
    formX = static_cast<int>(x), formY = static_cast<int>(y);
    return true;
  }
  // Over a widget the coordinates are the widget's; the root position says where we are.
  int originX = 0, originY = 0;
  gdk_window_get_origin(own, &originX, &originY);
  formX = static_cast<int>(rootX) - originX, formY = static_cast<int>(rootY) - originY;
  return true;
}

bool FormWindow::OnKey(GdkEventKey* event) {
  if (!session_.Windows().InputEnabled(handle_)) return true;
  if (widgets_.AnyShowing()) {
    // The dialog's widgets take the keys, Enter activating the default button; Esc belongs
    // to the cancel button, which only the model knows.
    if (event->keyval != GDK_KEY_Escape) return false;
    procs_.Send(handle_, platform::WM_CHAR, 27, 0);
    return true;
  }
  const gunichar c = gdk_keyval_to_unicode(event->keyval);
  if (c == 0) return false;  // Shift, arrows, function keys: no character, no message
  procs_.Send(handle_, platform::WM_CHAR, c <= 0xFF ? c : '?', 0);
  return true;
}

bool FormWindow::RepeatedPointerEvent(const GdkEvent* event) {
  // GTK 3 hands a window the same pointer event twice (once more after its window-dragging
  // gesture has looked at it); a click must not click twice.
  const PointerEvent now{gdk_event_get_event_type(event), gdk_event_get_time(event)};
  if (now == lastPointerEvent_) return true;
  lastPointerEvent_ = now;
  return false;
}

bool FormWindow::OnMotion(GdkEventMotion* event) {
  if (!session_.Windows().InputEnabled(handle_) || RepeatedPointerEvent(reinterpret_cast<GdkEvent*>(event)))
    return true;
  int x = 0, y = 0;
  if (FormPoint(event->window, event->x, event->y, event->x_root, event->y_root, x, y))
    procs_.Send(handle_, platform::WM_MOUSEMOVE, 0, PointParam(x, y));
  return false;
}

bool FormWindow::OnButtonRelease(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY || !session_.Windows().InputEnabled(handle_) ||
      RepeatedPointerEvent(reinterpret_cast<GdkEvent*>(event)))
    return false;
  int x = 0, y = 0;
  if (FormPoint(event->window, event->x, event->y, event->x_root, event->y_root, x, y))
    procs_.Send(handle_, platform::WM_LBUTTONUP, 0, PointParam(x, y));
  return false;
}

bool FormWindow::OnDelete(GdkEventAny*) {
  procs_.Send(handle_, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
  return true;  // the model decides; GTK must not destroy the window
}

bool FormWindow::OnMap(GdkEventAny*) {
  mapped_ = true;
  session_.UpdateGrab();
  return false;
}

bool FormWindow::OnUnmap(GdkEventAny*) {
  mapped_ = false;
  session_.UpdateGrab();
  return false;
}

gboolean FormWindow::OnDestroyEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<FormWindow*>(self);
  // Only a preview loses its window this way; the preview ends with the window it lived in.
  if (window->foreignParent_) EndWithWindow();
  return FALSE;
}

void FormWindow::UpdateLinkCursor(int x, int y) {
  const bool overLink = form_.LinkAt(x, y);
  if (overLink == overLink_) return;
  overLink_ = overLink;
  ApplyCursor();
}

void FormWindow::OwnProcedure(platform::TMessage& message) {
  if (message.Msg == platform::WM_COMMAND) {
    message.Result = 0;
    widgets_.RunCommand(static_cast<int>(message.WParam & 0xFFFF));
    return;
  }
  HandleFormMessage(form_, procs_, handle_, message);
  if (message.Msg == platform::WM_MOUSEMOVE) UpdateLinkCursor(PointX(message.LParam), PointY(message.LParam));
}

void FormWindow::SetTaskbarHints(bool tool, bool above) {
  window_.set_skip_taskbar_hint(tool);
  window_.set_skip_pager_hint(tool);
  window_.set_keep_above(above);
}

}  // namespace linuxos
