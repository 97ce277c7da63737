/*
 * Keeps a GTK widget for each radio group and bitmap button of a form in step with the model. Sync
 * builds the widgets that are missing and copies place, size, state and captions from the model
 * into them. Clicks travel the other way: a signal handler passes a command id to command_, and
 * RunCommand runs the action stored under that id. updating_ marks changes that come from the
 * model, so that they are not sent back as clicks. Entries and actions hold plain pointers and
 * references to the controls, which must therefore stay alive as long as these are used.
 */
#include "platform/linux/gtk/FormWidgets.h"

#include <algorithm>

#include "forms/Geometry.h"
#include "platform/linux/Fonts.h"

namespace linuxos {

namespace {
// The widgets take the model's sizes: the theme's roomy paddings would not fit a 75 × 25
// button or ten radio items in a 273 × 153 frame.
constexpr const char* kCompactCss = R"(
.tobble-form button { padding: 0 4px; min-height: 0; min-width: 0; }
.tobble-form radiobutton { padding: 0 2px; min-height: 0; }
.tobble-form frame > label { margin: 0 2px; }
.tobble-form image.tobble-glyph { -gtk-icon-effect: none; }
)";

// The provider applies to the whole screen, so one per process is enough; its selectors reach only
// widgets below a container with the form's style class.
void InstallCompactStyle() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kCompactCss);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A widget's click is its own: the button's release must not go on to the form, which would
// take it for a click on whatever control lies under the widget.
void KeepClicks(Gtk::Widget& widget) {
  // The last argument connects this after the default handler, so the button still sees the
  // release before the returned true stops it from reaching the parent.
  widget.signal_button_release_event().connect([](GdkEventButton*) { return true; }, true);
}

// The provider is attached to this widget's own style context, so other controls keep their fonts;
// the labels inside follow because CSS fonts are inherited.
void SetFont(Gtk::Widget& widget, const forms::TFont& font) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data("* { " + CssFor(font) + " }");
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The image a glyph shows for an enabled or a disabled button, with the colour of the glyph's
// bottom-left pixel made transparent.
Glib::RefPtr<Gdk::Pixbuf> GlyphImage(const forms::TBitmap& glyph, bool enabled) {
  const forms::TRect image = forms::GlyphImageRect(glyph.Width(), glyph.Height(), enabled);
  const int w = image.Width, h = image.Height;
  // The null result makes MakeButton leave the image out.
  if (w <= 0 || h <= 0) return {};
  // Read from the whole bitmap, not from the chosen image, so the enabled and disabled images
  // share one transparent colour.
  const forms::TRgb transparent = glyph.Pixel(0, glyph.Height() - 1);
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, w, h);
  guint8* pixels = pixbuf->get_pixels();
  for (int y = 0; y < h; ++y) {
    // Each row is found through the rowstride, since a pixbuf's rows may be longer than w * 4
    // bytes.
    guint8* out = pixels + y * pixbuf->get_rowstride();
    for (int x = 0; x < w; ++x, out += 4) {
      const forms::TRgb c = glyph.Pixel(image.Left + x, image.Top + y);
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
      out[3] = c == transparent ? 0 : 255;
    }
  }
  return pixbuf;
}

// The standard glyphs of the OK and Cancel kinds: a green check mark and a red cross.
Glib::RefPtr<Gdk::Pixbuf> StandardGlyph(forms::TBitBtnKind kind) {
  // Any kind other than bkOK gets the cross; the caller keeps bkCustom away.
  constexpr int kSize = 16;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (kind == forms::TBitBtnKind::bkOK) {
    cairo_set_source_rgb(cr, 0.0, 0.5, 0.0);
    cairo_move_to(cr, 3, 8.5);
    cairo_line_to(cr, 6.5, 12);
    cairo_line_to(cr, 13, 4);
  } else {
    cairo_set_source_rgb(cr, 0.75, 0.0, 0.0);
    cairo_move_to(cr, 4, 4);
    cairo_line_to(cr, 12, 12);
    cairo_move_to(cr, 12, 4);
    cairo_line_to(cr, 4, 12);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  // This copies the pixels, so the surface can go right after; the wrap below takes over the one
  // reference.
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, kSize, kSize);
  cairo_surface_destroy(surface);
  return Glib::wrap(pixbuf);
}
}  // namespace

FormWidgets::FormWidgets(Gtk::Fixed& canvas, std::function<void(int id)> command)
    : canvas_(canvas), command_(std::move(command)) {}

// Ids count up from 1 and are not reused. The form's window procedure keeps only the low 16 bits
// of an id, so they must stay below 65536.
int FormWidgets::AddCommand(std::function<void()> action) {
  const int id = nextCommand_++;
  commands_[id] = std::move(action);
  return id;
}

// Asks the model, not GTK, so the answer is right even before the next Sync. FormWindow uses it to
// decide whether keys go to the widgets or to the form.
bool FormWidgets::AnyShowing() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const auto& entry) { return entry.first->Showing(); });
}

// An unknown id is ignored. The action runs from a copy, so it survives a change to commands_ made
// while it runs.
void FormWidgets::RunCommand(int id) {
  auto it = commands_.find(id);
  if (it == commands_.end()) return;
  auto action = it->second;
  action();
}

// Only panels are searched further; a control inside another kind of container gets no widget.
void FormWidgets::Collect(forms::TWinControl& parent, std::vector<forms::TControl*>& found) {
  for (forms::TControl* c : parent.Controls()) {
    if (dynamic_cast<forms::TRadioGroup*>(c) || dynamic_cast<forms::TBitBtn*>(c))
      found.push_back(c);
    else if (auto* panel = dynamic_cast<forms::TPanel*>(c))
      Collect(*panel, found);
  }
}

FormWidgets::Entry FormWidgets::MakeRadioGroup(forms::TRadioGroup& group) {
  Entry entry;
  auto* frame = Gtk::make_managed<Gtk::Frame>(DisplayText(group.Caption()));
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_row_homogeneous(true);
  grid->set_column_homogeneous(true);
  grid->set_margin_start(6);
  grid->set_margin_end(6);
  grid->set_margin_bottom(4);
  Gtk::RadioButton::Group members;
  // One member of a GTK radio group stays active, so this extra button, never placed on the grid,
  // takes that role when all visible items must be off.
  entry.none = std::make_unique<Gtk::RadioButton>(members);
  const int count = static_cast<int>(group.Items.size());
  const int columns = std::max(group.Columns, 1);
  // Rounds up, and items run down each column first: 7 items in 2 columns make 4 rows, and item 5
  // lands in column 1, row 1. With no items rows is 0, but the loop that divides by it does not
  // run.
  const int rows = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    auto* radio = Gtk::make_managed<Gtk::RadioButton>(members, DisplayText(group.Items[i]));
    KeepClicks(*radio);
    grid->attach(*radio, i / rows, i % rows);
    const int id = AddCommand([&group, i] { group.SetItemIndex(i); });
    // Picking an item toggles two buttons, the old one off and the new one on; only the one now
    // active sends a command.
    radio->signal_toggled().connect([this, radio, id] {
      if (!updating_ && radio->get_active()) command_(id);
    });
    entry.radios.push_back(radio);
  }
  frame->add(*grid);
  frame->show_all();
  entry.widget = frame;
  return entry;
}

FormWidgets::Entry FormWidgets::MakeButton(forms::TBitBtn& button) {
  Entry entry;
  auto* widget = Gtk::make_managed<Gtk::Button>();
  KeepClicks(*widget);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  box->set_halign(Gtk::ALIGN_CENTER);
  if (button.Glyph) {
    entry.glyph = GlyphImage(*button.Glyph, true);
    entry.disabledGlyph = GlyphImage(*button.Glyph, false);
  } else if (button.Kind != forms::TBitBtnKind::bkCustom) {
    // disabledGlyph stays null here, so the theme dims the image and Update leaves it alone.
    entry.glyph = StandardGlyph(button.Kind);
  }
  if (entry.glyph) {
    entry.image = Gtk::make_managed<Gtk::Image>(entry.glyph);
    // A glyph of our own shows its disabled image as it is drawn, not dimmed by the theme.
    if (entry.disabledGlyph) entry.image->get_style_context()->add_class("tobble-glyph");
    box->pack_start(*entry.image, Gtk::PACK_SHRINK);
  }
  entry.label = Gtk::make_managed<Gtk::Label>(DisplayText(button.Caption()));
  box->pack_start(*entry.label, Gtk::PACK_SHRINK);
  widget->add(*box);
  const int id = AddCommand([&button] { button.Click(); });
  widget->signal_clicked().connect([this, id] { command_(id); });
  widget->show_all();
  entry.widget = widget;
  return entry;
}

void FormWidgets::Sync(forms::TForm& form) {
  std::vector<forms::TControl*> controls;
  Collect(form, controls);
  bool added = false;
  for (forms::TControl* c : controls) {
    // A control keeps its first widget; for it, later calls only refresh what Update copies.
    if (entries_.count(c)) continue;
    InstallCompactStyle();
    canvas_.get_style_context()->add_class("tobble-form");
    Entry entry = dynamic_cast<forms::TRadioGroup*>(c)
                      ? MakeRadioGroup(static_cast<forms::TRadioGroup&>(*c))
                      : MakeButton(static_cast<forms::TBitBtn&>(*c));
    entry.control = c;
    SetFont(*entry.widget, c->Font());
    canvas_.put(*entry.widget, c->FormLeft(), c->FormTop());
    auto* button = dynamic_cast<forms::TBitBtn*>(c);
    if (button && button->Default) {
      // grab_default works only on a widget that can be the default and already sits in a window,
      // hence after the put above.
      entry.widget->set_can_default(true);
      entry.widget->grab_default();
    }
    entries_.emplace(c, std::move(entry));
    added = true;
  }
  for (auto& [control, entry] : entries_) Update(entry);
  if (added) ApplyFocusChain();
}

void FormWidgets::Update(Entry& entry) {
  forms::TControl& c = *entry.control;
  canvas_.move(*entry.widget, c.FormLeft(), c.FormTop());
  // GTK reads -1 as the natural size, so empty or negative model sizes become 1.
  entry.widget->set_size_request(std::max(c.Width(), 1), std::max(c.Height(), 1));
  entry.widget->set_visible(c.Showing());
  entry.widget->set_sensitive(c.Enabled());
  if (entry.label) entry.label->set_text(DisplayText(c.Caption()));
  if (entry.image && entry.disabledGlyph)
    entry.image->set(c.Enabled() ? entry.glyph : entry.disabledGlyph);
  if (auto* group = dynamic_cast<forms::TRadioGroup*>(&c)) {
    // set_active emits toggled before it returns; without the flag, a selection set by the model
    // would come back as a user's command.
    updating_ = true;
    // An index outside the items, such as -1, or 3 with three items, selects the hidden button and
    // so clears the visible ones.
    const int index = group->ItemIndex();
    if (index >= 0 && index < static_cast<int>(entry.radios.size()))
      entry.radios[index]->set_active(true);
    else
      entry.none->set_active(true);
    updating_ = false;
  }
}

// Equal TabOrder values keep the order of entries_, which is sorted by control pointer, not by
// position on the form.
void FormWidgets::ApplyFocusChain() {
  std::vector<Entry*> ordered;
  for (auto& [control, entry] : entries_) ordered.push_back(&entry);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](Entry* a, Entry* b) { return a->control->TabOrder < b->control->TabOrder; });
  // GTK copies the list it is given, so the list is freed here while the widgets stay with the
  // canvas.
  GList* chain = nullptr;
  for (Entry* entry : ordered) chain = g_list_append(chain, entry->widget->gobj());
  // The tab order is the model's, not GTK's geometric one; the focus chain is the only way to
  // say so in GTK 3.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(canvas_.gobj()), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

// Takes the lowest TabOrder that is not negative among shown, enabled controls: of 2, 0 and -1 it
// picks 0. Hidden widgets cannot take the focus, so Sync must have run first.
void FormWidgets::FocusFirst() {
  const Entry* first = nullptr;
  for (const auto& [control, entry] : entries_)
    if (control->Showing() && control->Enabled() && control->TabOrder >= 0 &&
        (!first || control->TabOrder < first->control->TabOrder))
      first = &entry;
  if (!first) return;
  if (!first->radios.empty()) {
    // A group's widget is only a frame, so the focus goes to its selected item, or to the first
    // one when none is selected.
    for (Gtk::RadioButton* radio : first->radios)
      if (radio->get_active()) return radio->grab_focus();
    return first->radios.front()->grab_focus();
  }
  first->widget->grab_focus();
}

}  // namespace linuxos
