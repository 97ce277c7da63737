/*
 * Finds what to repaint by comparing a flat list of the visible controls, taken afresh on each
 * call to Damage, with the list kept from the call before. Each call replaces that list, so its
 * result must be painted or it is lost.
 */
#include "platform/linux/FormChanges.h"

#include <algorithm>

#include "platform/linux/Rects.h"

namespace linuxos {

void FormChanges::Snapshot(const forms::TWinControl& parent, int originX, int originY,
                           std::vector<Shown>& out) const {
  for (const forms::TControl* c : parent.Controls()) {
    if (!c->Visible()) continue;
    const forms::TRect r{originX + c->Left(), originY + c->Top(), c->Width(), c->Height()};
    // Only the picture's address is kept, so pixels changed inside the same picture do not show up
    // as damage.
    const void* picture = nullptr;
    if (auto* image = dynamic_cast<const forms::TImage*>(c)) picture = image->Picture.get();
    out.push_back(Shown{c, r, c->Caption(), c->Font(), c->Color, picture});
    // Controls on a panel are stored in form coordinates, so moving the panel changes their
    // rectangles too.
    if (auto* panel = dynamic_cast<const forms::TPanel*>(c)) Snapshot(*panel, r.Left, r.Top, out);
  }
}

forms::TRect FormChanges::Damage(const forms::TForm& form) {
  std::vector<Shown> now;
  Snapshot(form, 0, 0, now);
  forms::TRect damage;
  // The initial bounds of -1 differ from those of a real form, so the first call takes this
  // branch.
  if (form.BoundsRect() != shownForm_ || form.Color != shownColor_) {
    shownForm_ = form.BoundsRect();
    shownColor_ = form.Color;
    damage = forms::TRect{0, 0, shownForm_.Width, shownForm_.Height};
  } else {
    auto same = [](const Shown& a, const Shown& b) {
      return a.rect == b.rect && a.caption == b.caption && a.font == b.font &&
             a.color == b.color && a.picture == b.picture;
    };
    for (const Shown& s : now) {
      auto before = std::find_if(shown_.begin(), shown_.end(),
                                 [&](const Shown& o) { return o.control == s.control; });
      if (before == shown_.end()) {
        damage = Union(damage, s.rect);
      } else if (!same(*before, s)) {
        // A moved control needs its old place repainted as well as its new one.
        damage = Union(damage, Union(before->rect, s.rect));
      }
    }
    // Controls that were hidden or removed are missing from the new list; what they covered must
    // be repainted. Their old pointers are only compared, never followed.
    for (const Shown& o : shown_)
      if (std::none_of(now.begin(), now.end(), [&](const Shown& s) { return s.control == o.control; }))
        damage = Union(damage, o.rect);
  }
  shown_ = std::move(now);
  return damage;
}

}  // namespace linuxos
