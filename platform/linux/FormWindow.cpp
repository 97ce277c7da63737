#include "platform/linux/FormWindow.h"

#include <algorithm>

#include "forms/Application.h"
#include "platform/linux/Fonts.h"
#include "platform/linux/Timings.h"

namespace linuxos {

namespace {
inline constexpr std::uint32_t WM_COMMAND = 0x0111;

bool IsFullScreen(const forms::TForm& form) {
  return form.BorderStyle() == forms::TFormBorderStyle::bsNone &&
         form.WindowState() == forms::TWindowState::wsMaximized;
}

forms::TColor ToColor(const Gdk::RGBA& rgba) {
  auto channel = [](double v) { return static_cast<forms::TColor>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return channel(rgba.get_red()) | channel(rgba.get_green()) << 8 | channel(rgba.get_blue()) << 16;
}

forms::TRect Union(const forms::TRect& a, const forms::TRect& b) {
  if (a.Width <= 0 || a.Height <= 0) return b;
  if (b.Width <= 0 || b.Height <= 0) return a;
  const int x1 = std::min(a.Left, b.Left), y1 = std::min(a.Top, b.Top);
  const int x2 = std::max(a.Left + a.Width, b.Left + b.Width);
  const int y2 = std::max(a.Top + a.Height, b.Top + b.Height);
  return forms::TRect{x1, y1, x2 - x1, y2 - y1};
}
}  // namespace

bool FormCanvas::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (paint) paint(cr->cobj());
  return Gtk::Fixed::on_draw(cr);
}

FormWindow::FormWindow(Session& session, WindowProcs& procs, forms::TForm& form)
    : session_(session),
      procs_(procs),
      form_(form),
      // The kind of window is fixed when it is made; the full-screen mode makes the form
      // full-screen before it first asks for the window. Without a window manager only an
      // override-redirect window can cover the screen and stay put.
      window_(IsFullScreen(form) ? Gtk::WINDOW_POPUP : Gtk::WINDOW_TOPLEVEL),
      painter_(ThemePalette()),
      widgets_(canvas_, [this](int id) {
        if (handle_ && session_.InputEnabled(handle_)) procs_.Send(handle_, WM_COMMAND, id, 0);
      }) {
  window_.add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
                     Gdk::KEY_PRESS_MASK | Gdk::VISIBILITY_NOTIFY_MASK | Gdk::STRUCTURE_MASK);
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
  window_.signal_visibility_notify_event().connect(
      sigc::mem_fun(*this, &FormWindow::OnVisibility), false);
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
  XErrorTrap trap(session_.Gdk());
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
  handle_ = static_cast<platform::WindowHandle>(Session::XidOf(Gdk()));
  procs_.AddWindow(handle_, [this](platform::TMessage& m) { OwnProcedure(m); });
  session_.Register(handle_, this);
  return handle_;
}

bool FormWindow::FullScreenMapped() const { return mapped_ && IsFullScreen(form_); }

void FormWindow::Show() {
  Handle();
  Sync();
  // A dialog shown over another of our windows is modal to it (the About box over the setup
  // panel).
  const std::vector<FormWindow*> others = session_.OtherMappedWindows(this);
  if (form_.BorderStyle() == forms::TFormBorderStyle::bsDialog && !others.empty()) {
    window_.set_transient_for(others.front()->Widget());
    window_.set_modal(true);
  }
  window_.show();
  if (!shownOnce_) {
    shownOnce_ = true;
    widgets_.FocusFirst();
  }
  if (!foreignParent_ && form_.BorderStyle() != forms::TFormBorderStyle::bsNone) window_.present();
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
  SizeLabels(form_);
  ApplyGeometry();
  ApplyDecorations();
  widgets_.Sync(form_);
  InvalidateChanges();
}

void FormWindow::SizeLabels(forms::TWinControl& parent) {
  for (forms::TControl* c : parent.Controls()) {
    if (auto* label = dynamic_cast<forms::TLabel*>(c); label && label->AutoSize) {
      const auto [w, h] = FormPainter::MeasureText(canvas_.get_pango_context()->gobj(),
                                                   label->Font(), label->Caption());
      label->SetBounds(label->Left(), label->Top(), w, h);
    } else if (auto* panel = dynamic_cast<forms::TPanel*>(c)) {
      SizeLabels(*panel);
    }
  }
}

void FormWindow::ApplyGeometry() {
  const forms::TRect bounds = form_.BoundsRect();
  if (bounds == applied_) return;
  applied_ = bounds;
  const int w = std::max(bounds.Width, 1), h = std::max(bounds.Height, 1);
  canvas_.set_size_request(w, h);
  window_.resize(w, h);
  window_.move(bounds.Left, bounds.Top);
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

void FormWindow::Snapshot(const forms::TWinControl& parent, int originX, int originY,
                          std::vector<Shown>& out) const {
  for (const forms::TControl* c : parent.Controls()) {
    if (!c->Visible()) continue;
    const forms::TRect r{originX + c->Left(), originY + c->Top(), c->Width(), c->Height()};
    const void* picture = nullptr;
    if (auto* image = dynamic_cast<const forms::TImage*>(c)) picture = image->Picture.get();
    out.push_back(Shown{c, r, c->Caption(), c->Font(), c->Color, picture});
    if (auto* panel = dynamic_cast<const forms::TPanel*>(c)) Snapshot(*panel, r.Left, r.Top, out);
  }
}

void FormWindow::InvalidateChanges() {
  std::vector<Shown> now;
  Snapshot(form_, 0, 0, now);
  if (form_.BoundsRect() != shownForm_ || form_.Color != shownColor_) {
    shownForm_ = form_.BoundsRect();
    shownColor_ = form_.Color;
    canvas_.queue_draw();
  } else {
    auto same = [](const Shown& a, const Shown& b) {
      return a.rect == b.rect && a.caption == b.caption && a.font == b.font &&
             a.color == b.color && a.picture == b.picture;
    };
    forms::TRect damage;
    for (const Shown& s : now) {
      auto before = std::find_if(shown_.begin(), shown_.end(),
                                 [&](const Shown& o) { return o.control == s.control; });
      if (before == shown_.end()) {
        damage = Union(damage, s.rect);
      } else if (!same(*before, s)) {
        damage = Union(damage, Union(before->rect, s.rect));
      }
    }
    for (const Shown& o : shown_)
      if (std::none_of(now.begin(), now.end(), [&](const Shown& s) { return s.control == o.control; }))
        damage = Union(damage, o.rect);
    Invalidate(damage);
  }
  shown_ = std::move(now);
}

void FormWindow::Invalidate(const forms::TRect& r) {
  if (r.Width > 0 && r.Height > 0) canvas_.queue_draw_area(r.Left, r.Top, r.Width, r.Height);
}

void FormWindow::Repaint(const forms::TControl& control,
                         const std::optional<forms::TRect>& pictureArea) {
  auto* image = dynamic_cast<const forms::TImage*>(&control);
  if (image && pictureArea) {
    painter_.PictureChanged(*image, *pictureArea);
    Timings::Get().PictureStep(control, *pictureArea);
    if (mapped_) PaintNow(FormPainter::ScreenRectOf(*image, *pictureArea));
    return;
  }
  if (!mapped_) return;
  // Paint now, widgets and all: the main loop would hold the paint back to the next frame.
  Invalidate(forms::TRect{control.FormLeft(), control.FormTop(), control.Width(), control.Height()});
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(Gdk(), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_flush(session_.Gdk());
}

void FormWindow::PaintNow(const forms::TRect& r) {
  if (r.Width <= 0 || r.Height <= 0) return;
  // A wipe step lasts 5 ms, hundreds of times in a row: the band is drawn from the model into
  // memory and put on the window in one request, without GTK's frame and widget drawing (no
  // widget lies over a picture). One request: nobody sees the band half drawn.
  cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.Width, r.Height);
  cairo_t* offscreen = cairo_create(band);
  cairo_translate(offscreen, -r.Left, -r.Top);
  cairo_rectangle(offscreen, r.Left, r.Top, r.Width, r.Height);
  cairo_clip(offscreen);
  painter_.Paint(offscreen, form_);
  cairo_destroy(offscreen);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  cairo_t* cr = gdk_cairo_create(Gdk());
  G_GNUC_END_IGNORE_DEPRECATIONS
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, band, r.Left, r.Top);
  cairo_rectangle(cr, r.Left, r.Top, r.Width, r.Height);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(band);
  gdk_display_flush(session_.Gdk());
}

void FormWindow::ApplyCursor() {
  GdkWindow* window = Gdk();
  if (!window) return;
  if (session_.CursorHidden()) {
    gdk_window_set_cursor(window, session_.BlankCursor());
  } else if (overLink_) {
    GdkCursor* hand = gdk_cursor_new_for_display(session_.Gdk(), GDK_HAND2);
    gdk_window_set_cursor(window, hand);
    g_object_unref(hand);
  } else {
    gdk_window_set_cursor(window, nullptr);
  }
}

bool FormWindow::Reparent(platform::WindowHandle parent) {
  Handle();
  GdkDisplay* display = session_.Gdk();
  GdkWindow* newParent = nullptr;
  {
    // One trap around the whole sequence: X reports errors late, with the next round trip.
    XErrorTrap trap(display);
    if (parent) {
      newParent = session_.ForeignWindow(static_cast<XWindow>(parent));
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
  // The parent belongs to another program and may go away at any moment; X then reports an
  // error for whatever we were drawing or asking about our window, which must not end the
  // program: it ends cleanly once it learns that its window is gone.
  if (newParent) session_.IgnoreXErrors();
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
  if (!session_.InputEnabled(handle_)) return true;
  if (widgets_.AnyShowing()) {
    // The dialog's widgets take the keys, Enter activating the default button; Esc belongs
    // to the cancel button, which only the model knows.
    if (event->keyval != GDK_KEY_Escape) return false;
    procs_.Send(handle_, WM_CHAR, 27, 0);
    return true;
  }
  const gunichar c = gdk_keyval_to_unicode(event->keyval);
  if (c == 0) return false;  // Shift, arrows, function keys: no character, no message
  procs_.Send(handle_, WM_CHAR, c <= 0xFF ? c : '?', 0);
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
  if (!session_.InputEnabled(handle_) || RepeatedPointerEvent(reinterpret_cast<GdkEvent*>(event)))
    return true;
  int x = 0, y = 0;
  if (FormPoint(event->window, event->x, event->y, event->x_root, event->y_root, x, y))
    procs_.Send(handle_, WM_MOUSEMOVE, 0, PointParam(x, y));
  return false;
}

bool FormWindow::OnButtonRelease(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY || !session_.InputEnabled(handle_) ||
      RepeatedPointerEvent(reinterpret_cast<GdkEvent*>(event)))
    return false;
  int x = 0, y = 0;
  if (FormPoint(event->window, event->x, event->y, event->x_root, event->y_root, x, y))
    procs_.Send(handle_, WM_LBUTTONUP, 0, PointParam(x, y));
  return false;
}

bool FormWindow::OnDelete(GdkEventAny*) {
  procs_.Send(handle_, platform::WM_SYSCOMMAND, SC_CLOSE, 0);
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

bool FormWindow::OnVisibility(GdkEventVisibility* event) {
  // Stay-on-top without a window manager: whoever covers us is covered again, except a
  // prompt of our own shown over the saver.
  if (form_.FormStyle() == forms::TFormStyle::fsStayOnTop &&
      event->state != GDK_VISIBILITY_UNOBSCURED && !session_.PromptUp() && !foreignParent_)
    gdk_window_raise(Gdk());
  return false;
}

gboolean FormWindow::OnDestroyEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<FormWindow*>(self);
  // Only a preview loses its window this way; the preview ends with the window it lived in.
  if (window->foreignParent_ && forms::Application) forms::Application->Terminate();
  return FALSE;
}

void FormWindow::UpdateLinkCursor(int x, int y) {
  const forms::TControl* hit = form_.ControlAt(x, y);
  const bool overLink = hit && hit->OnClick && dynamic_cast<const forms::TLabel*>(hit);
  if (overLink == overLink_) return;
  overLink_ = overLink;
  ApplyCursor();
}

void FormWindow::OwnProcedure(platform::TMessage& message) {
  message.Result = 0;
  switch (message.Msg) {
    case WM_CHAR:
      form_.KeyPress(static_cast<char>(message.WParam));
      break;
    case WM_MOUSEMOVE:
      form_.MouseMove(PointX(message.LParam), PointY(message.LParam));
      UpdateLinkCursor(PointX(message.LParam), PointY(message.LParam));
      break;
    case WM_LBUTTONUP: {
      // Labels are painted, not widgets: a click on one that acts as a link is found here.
      forms::TControl* hit = form_.ControlAt(PointX(message.LParam), PointY(message.LParam));
      if (hit && hit->OnClick && dynamic_cast<forms::TLabel*>(hit)) hit->Click();
      break;
    }
    case WM_COMMAND:
      widgets_.RunCommand(static_cast<int>(message.WParam & 0xFFFF));
      break;
    case platform::WM_SYSCOMMAND:
      // The close box arrives as SC_CLOSE; SC_SCREENSAVE would start a screen saver, which
      // nothing on X11 asks of a window.
      if ((message.WParam & 0xFFF0) == SC_CLOSE) procs_.Send(handle_, WM_CLOSE, 0, 0);
      break;
    case WM_CLOSE:
      form_.Close();
      break;
    default:
      break;
  }
}

}  // namespace linuxos
