#pragma once
// Visual controls: bounds relative to the parent's client area, visibility, bottom alignment,
// fonts, and the concrete controls the program's forms are built from.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/Bitmap.h"
#include "forms/Component.h"
#include "forms/Graphic.h"

namespace forms {

class TForm;
class TWinControl;

using TColor = std::uint32_t;  // 0x00BBGGRR, as Windows keeps colours
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWindowText = 0x80000008;  // system colours: the platform resolves them
inline constexpr TColor clBtnFace = 0x8000000F;
inline constexpr TColor clBtnText = 0x80000012;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;  // character height in pixels (internal leading excluded)
  bool Bold = false;
  bool Underline = false;
  TColor Color = clWindowText;
  bool Italic = false;
  bool operator==(const TFont&) const = default;
};

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Contains(int x, int y) const {
    return x >= Left && y >= Top && x < Left + Width && y < Top + Height;
  }
  bool operator==(const TRect&) const = default;
};

enum class TAlign { alNone, alBottom };
enum class TAlignment { taLeftJustify, taCenter };

// Rounds a × m / d to the nearest integer, halves away from zero.
int MulDiv(int a, int m, int d);

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  TForm* ParentForm() const;

  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  TRect BoundsRect() const { return bounds_; }
  void SetLeft(int v) { SetBounds(v, bounds_.Top, bounds_.Width, bounds_.Height); }
  void SetTop(int v) { SetBounds(bounds_.Left, v, bounds_.Width, bounds_.Height); }
  void SetWidth(int v) { SetBounds(bounds_.Left, bounds_.Top, v, bounds_.Height); }
  void SetHeight(int v) { SetBounds(bounds_.Left, bounds_.Top, bounds_.Width, v); }
  virtual void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible itself and through every parent up to the form.
  bool Showing() const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  // The font used for painting: its own, or the parent's while ParentFont is true.
  const TFont& Font() const;
  void SetFont(const TFont& font);
  bool ParentFont() const { return parentFont_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // A disabled control is shown greyed and takes neither clicks nor the focus.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TColor Color = clBtnFace;
  int TabOrder = -1;

  // Mouse moves reported over this control, in its own client coordinates.
  std::function<void(TControl* sender, int x, int y)> OnMouseMove;
  std::function<void(TControl* sender)> OnClick;
  virtual void Click();

  void BringToFront();
  // Repaints the control now.
  void Refresh();

  // Form position of the control's top-left corner.
  int FormLeft() const;
  int FormTop() const;

  // Multiplies bounds and an own font by m / d.
  virtual void ScaleBy(int m, int d);

 protected:
  // Tells the form's platform peer that something it shows has changed.
  void Changed();

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  TRect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  TAlign align_ = TAlign::alNone;
  TFont font_;
  bool parentFont_ = true;
  std::string caption_;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;
  const std::vector<TControl*>& Controls() const { return controls_; }
  // The inside, where the controls lie; a form's frame takes the rest of its bounds.
  virtual int ClientWidth() const { return Width(); }
  virtual int ClientHeight() const { return Height(); }
  void SetBounds(int left, int top, int width, int height) override;
  void ScaleBy(int m, int d) override;
  // Stacks the bottom-aligned children from the bottom edge up, full width.
  void Realign();

 private:
  friend class TControl;
  std::vector<TControl*> controls_;  // z-order: last is on top
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  TAlignment Alignment = TAlignment::taLeftJustify;
  bool AutoSize = true;  // sized to its text by the platform when true
};

class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  // The picture, shared so that hidden picture stores and their users see the same bytes.
  std::shared_ptr<TGraphic> Picture;
  bool Stretch = false;
  bool Center = false;
  // The bitmap behind the picture; the picture is made a 24-bit bitmap of its own size when it
  // is not a bitmap yet.
  TBitmap& Bitmap();
  // Repaints the part of the picture given in picture pixels (the wipes' band).
  void RefreshPictureRect(const TRect& area);
};

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  bool Bevelled = false;
};

class TRadioGroup : public TWinControl {
 public:
  explicit TRadioGroup(TComponent* owner);
  std::vector<std::string> Items;
  int Columns = 1;
  int ItemIndex() const { return itemIndex_; }
  // Below −1 selects −1 (no item); above the last item selects the last one.
  void SetItemIndex(int index);

 private:
  int itemIndex_ = -1;
};

enum class TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
enum class TBitBtnKind { bkCustom, bkOK, bkCancel };

class TBitBtn : public TWinControl {
 public:
  explicit TBitBtn(TComponent* owner);
  bool Default = false;  // clicked by Enter
  bool Cancel = false;   // clicked by Esc
  TBitBtnKind Kind = TBitBtnKind::bkCustom;
  TModalResult ModalResult = TModalResult::mrNone;
  // Normal and disabled images side by side; the bottom-left pixel's colour is transparent.
  std::shared_ptr<TBitmap> Glyph;
  void Click() override;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* owner);
  std::vector<std::string> Items;
};

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  // A changed interval restarts a running timer from the new value; 0 stops it.
  void SetInterval(unsigned ms);
  void Loaded() override { Update(); }
  std::function<void(TTimer* sender)> OnTimer;

 private:
  void Update();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  std::intptr_t id_ = 0;
};

}  // namespace forms
