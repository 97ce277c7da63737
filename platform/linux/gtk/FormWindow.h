/*
 * One object stands between two callers and GTK: a form drives it as its FormPeer, and code that
 * knows only OwnWindow can show, present, reparent or mark it for the taskbar. The constructor
 * takes the toolkit, session, procedure chain and form by reference and the class stores them so,
 * which means all four must outlive the window. Beside the widgets it holds comparable records of
 * geometry, decorations and the last pointer event, each starting at a value that stands for
 * nothing so far.
 */
#pragma once
// The native side of a form with a border (the setup panel, the About box): a GTK window on
// X11 that paints the model, hosts the dialog widgets, and turns the user's input into messages
// through the window's procedure chain.

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/Form.h"
#include "forms/Peer.h"
#include "platform/linux/FormChanges.h"
#include "platform/linux/FormPainter.h"
#include "platform/linux/WindowProcs.h"
#include "platform/linux/gtk/FormWidgets.h"
#include "platform/linux/gtk/GtkToolkit.h"
#include "platform/linux/x11/Session.h"

namespace linuxos {

// A fixed-position container that paints the form's model beneath its widgets.
class FormCanvas : public Gtk::Fixed {
 public:
  // Set from outside, so the canvas itself needs no knowledge of the form or its painter.
  std::function<void(cairo_t*)> paint;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

class FormWindow final : public forms::FormPeer, public OwnWindow {
 public:
  FormWindow(GtkToolkit& toolkit, Session& session, WindowProcs& procs, forms::TForm& form);
  ~FormWindow() override;

  // forms::FormPeer
  platform::WindowHandle Handle() override;
  // Looks at the stored number without asking for a window; 0 means there is none.
  bool HandleAllocated() const override { return handle_ != 0; }
  void Show() override;
  void Hide() override;
  void Changed() override;
  void Repaint(const forms::TControl& control,
               const std::optional<forms::TRect>& pictureArea) override;

  // OwnWindow
  bool Mapped() const override { return mapped_; }
  void SetVisible(bool visible) override { window_.set_visible(visible); }
  void Present() override { window_.present(); }
  void SetTaskbarHints(bool tool, bool above) override;
  void ApplyCursor() override;
  bool Reparent(platform::WindowHandle parent) override;

 private:
  GdkWindow* Gdk() const;
  void OwnProcedure(platform::TMessage& message);
  void ScheduleSync();
  void Sync();
  void ApplyGeometry();
  void ApplyDecorations();
  void Invalidate(const forms::TRect& r);
  bool FormPoint(GdkWindow* eventWindow, double x, double y, double rootX, double rootY,
                 int& formX, int& formY) const;
  void UpdateLinkCursor(int x, int y);
  Palette ThemePalette();  // needs window_, before painter_ is made

  bool RepeatedPointerEvent(const GdkEvent* event);
  bool OnKey(GdkEventKey* event);
  bool OnMotion(GdkEventMotion* event);
  bool OnButtonRelease(GdkEventButton* event);
  bool OnDelete(GdkEventAny* event);
  bool OnMap(GdkEventAny* event);
  bool OnUnmap(GdkEventAny* event);
  // Static because GLib calls it through a plain C function pointer; the object comes back in
  // through self.
  static gboolean OnDestroyEvent(GtkWidget* widget, GdkEvent* event, gpointer self);

  GtkToolkit& toolkit_;
  Session& session_;
  WindowProcs& procs_;
  forms::TForm& form_;
  // Members are built in this order and destroyed in reverse, so the window and canvas exist
  // before the painter and widgets and outlast them.
  Gtk::Window window_;
  FormCanvas canvas_;
  FormPainter painter_;
  FormWidgets widgets_;
  FormChanges changes_;
  platform::WindowHandle handle_ = 0;
  GdkWindow* foreignParent_ = nullptr;
  // GLib numbers signal handlers from 1, so 0 stands for not connected.
  gulong destroyHandler_ = 0;
  sigc::connection syncIdle_;
  // Four times -1 rather than zeros, so that even an empty rectangle at 0,0 differs from it.
  forms::TRect applied_{-1, -1, -1, -1};
  struct Decorations {
    std::string caption;
    forms::TFormBorderStyle border;
    forms::TFormStyle style;
    bool operator==(const Decorations&) const = default;
  };
  // While empty it compares unequal to any real Decorations.
  std::optional<Decorations> appliedDecorations_;
  bool mapped_ = false;
  bool shownOnce_ = false;
  bool overLink_ = false;
  struct PointerEvent {
    GdkEventType type;
    guint32 time;
    bool operator==(const PointerEvent&) const = default;
  };
  // No real pointer event has the type GDK_NOTHING, so the first one cannot equal this.
  PointerEvent lastPointerEvent_{GDK_NOTHING, 0};
};

}  // namespace linuxos
