#pragma once
// The native side of a form: a GTK window on X11 that paints the model, hosts the dialog
// widgets, and turns the user's input into messages through the window's procedure chain.

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/Form.h"
#include "forms/Peer.h"
#include "platform/linux/FormPainter.h"
#include "platform/linux/FormWidgets.h"
#include "platform/linux/Session.h"
#include "platform/linux/WindowProcs.h"

namespace linuxos {

// A fixed-position container that paints the form's model beneath its widgets.
class FormCanvas : public Gtk::Fixed {
 public:
  std::function<void(cairo_t*)> paint;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

class FormWindow final : public forms::FormPeer {
 public:
  FormWindow(Session& session, WindowProcs& procs, forms::TForm& form);
  ~FormWindow() override;

  platform::WindowHandle Handle() override;
  bool HandleAllocated() const override { return handle_ != 0; }
  void Show() override;
  void Hide() override;
  void Changed() override;
  void Repaint(const forms::TControl& control,
               const std::optional<forms::TRect>& pictureArea) override;

  GdkWindow* Gdk() const;
  Gtk::Window& Widget() { return window_; }
  // The full-screen saver window, on screen.
  bool FullScreenMapped() const;
  bool Mapped() const { return mapped_; }
  void ApplyCursor();
  // Makes the window a child of another program's X window (0: a top-level again); false
  // when that window does not exist.
  bool Reparent(platform::WindowHandle parent);

 private:
  // What one control looked like at the last paint, to repaint only what changed.
  struct Shown {
    const forms::TControl* control;
    forms::TRect rect;
    std::string caption;
    forms::TFont font;
    forms::TColor color;
    const void* picture;
  };

  void OwnProcedure(platform::TMessage& message);
  void ScheduleSync();
  void Sync();
  void SizeLabels(forms::TWinControl& parent);
  void ApplyGeometry();
  void ApplyDecorations();
  void InvalidateChanges();
  void Snapshot(const forms::TWinControl& parent, int originX, int originY,
                std::vector<Shown>& out) const;
  void Invalidate(const forms::TRect& r);
  // Draws a rectangle of the form onto the window at once.
  void PaintNow(const forms::TRect& r);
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
  bool OnVisibility(GdkEventVisibility* event);
  static gboolean OnDestroyEvent(GtkWidget* widget, GdkEvent* event, gpointer self);

  Session& session_;
  WindowProcs& procs_;
  forms::TForm& form_;
  Gtk::Window window_;
  FormCanvas canvas_;
  FormPainter painter_;
  FormWidgets widgets_;
  platform::WindowHandle handle_ = 0;
  GdkWindow* foreignParent_ = nullptr;
  gulong destroyHandler_ = 0;
  sigc::connection syncIdle_;
  std::vector<Shown> shown_;
  forms::TRect shownForm_{-1, -1, -1, -1};
  forms::TColor shownColor_ = 0;
  forms::TRect applied_{-1, -1, -1, -1};
  struct Decorations {
    std::string caption;
    forms::TFormBorderStyle border;
    forms::TFormStyle style;
    bool operator==(const Decorations&) const = default;
  };
  std::optional<Decorations> appliedDecorations_;
  bool mapped_ = false;
  bool shownOnce_ = false;
  bool overLink_ = false;
  struct PointerEvent {
    GdkEventType type;
    guint32 time;
    bool operator==(const PointerEvent&) const = default;
  };
  PointerEvent lastPointerEvent_{GDK_NOTHING, 0};
};

}  // namespace linuxos
