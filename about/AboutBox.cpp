/*
 * Builds the fixed-layout About dialog and opens it from the slideshow's main form. The
 * constructor makes the panel, picture, labels and OK button once, with the box as their owner,
 * and decodes the embedded program bitmap into the picture. BitBtn5Click reaches the box through
 * the global AboutBox pointer, which must be set by then, puts a portrait in the picture if there
 * is one, and runs the box modally.
 */
#include "about/AboutBox.h"

#include <memory>

#include "content/Content.h"
#include "forms/BmpFile.h"
#include "funlib/Shell.h"
#include "slideshow/Gift.h"
#include "slideshow/MainForm.h"

namespace about {

TAboutBox* AboutBox = nullptr;

namespace {
forms::TLabel* TextLabel(TAboutBox* box, forms::TPanel* panel, const char* name, int left,
                         int top, const char* text) {
  auto* label = new forms::TLabel(box);
  label->Name = name;
  label->SetParent(panel);
  // Zero width and height are only a start: AutoSize is on by default, so the platform sizes the
  // label to its text.
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(text);
  return label;
}

forms::TFont PanelFont(int height, bool bold) {
  return forms::TFont{"MS Sans Serif", height, bold, false, forms::clBtnText};
}
}  // namespace

TAboutBox::TAboutBox(forms::TComponent* owner) : TForm(owner) {
  Name = "AboutBox";
  SetCaption("About Tobble screen saver");
  // The border comes before the client size, because the size setters work with the frame the
  // window has at that moment.
  SetBorderStyle(forms::TFormBorderStyle::bsDialog);
  SetClientWidth(336);
  SetClientHeight(209);
  Position = forms::TPosition::poScreenCenter;
  SetFont(PanelFont(11, false));

  Panel1 = new forms::TPanel(this);
  Panel1->Name = "Panel1";
  Panel1->SetParent(this);
  Panel1->SetBounds(6, 8, 321, 161);
  Panel1->Bevelled = true;

  ProgramIcon = new forms::TImage(this);
  ProgramIcon->Name = "ProgramIcon";
  ProgramIcon->SetParent(Panel1);
  ProgramIcon->SetBounds(16, 8, 81, 70);
  ProgramIcon->Center = true;
  const content::Blob picture = content::ProgramPicture();
  // If the bitmap can't be read, Picture stays empty and the dialog still opens.
  if (auto bitmap = forms::ReadBmp({picture.data, picture.size}))
    ProgramIcon->Picture = std::make_shared<forms::TBitmapGraphic>(std::move(*bitmap));

  ProductName = TextLabel(this, Panel1, "ProductName", 120, 16, "Tobble screen saver");
  ProductName->SetFont(PanelFont(11, true));
  Version = TextLabel(this, Panel1, "Version", 120, 32, "Version 1.2.3");
  Version->SetFont(PanelFont(13, true));
  Copyright = TextLabel(this, Panel1, "Copyright", 120, 56, "Made with love for Tobble");
  Copyright->SetFont(PanelFont(13, false));
  Label1 = TextLabel(this, Panel1, "Label1", 16, 88, "Copyright (c) 2026 Orvane");
  Label8 = TextLabel(this, Panel1, "Label8", 16, 106, kMakerWebAddress);
  Label8->SetFont(forms::TFont{"Times New Roman", 13, true, true, forms::clBtnText});
  // The handler also makes the label count as a link, so the pointer becomes a hand over it.
  // Capturing the box is sound because the box owns the label.
  Label8->OnClick = [this](forms::TControl* s) { Label8Click(s); };
  Label2 = TextLabel(this, Panel1, "Label2", 16, 136, "Screen saver component by Orvane");

  BitBtn2 = new forms::TBitBtn(this);
  BitBtn2->Name = "BitBtn2";
  BitBtn2->SetParent(this);
  // Centred in the 336-pixel client width: 130 + 75 / 2 is about 168.
  BitBtn2->SetBounds(130, 176, 75, 25);
  BitBtn2->SetCaption("OK");
  BitBtn2->Kind = forms::TBitBtnKind::bkOK;
  BitBtn2->Default = true;
  BitBtn2->ModalResult = forms::TModalResult::mrOk;
}

void TAboutBox::Label8Click(forms::TComponent*) { funlib::ShellOpen(kMakerWebAddress, "", ""); }

}  // namespace about

namespace slideshow {
void Tfmmain::BitBtn5Click(forms::TComponent*) {
  // A saver that carries a story shows its pet where the program's own picture would be. It is
  // decoded here, not with the box: the box is made at every start, and seldom shown.
  forms::TImage* icon = about::AboutBox->ProgramIcon;
  // Asks for the control's present size, as form creation may have scaled it from 81 x 70. Without
  // a portrait the current picture stays.
  if (auto portrait = GiftPortrait(icon->Width(), icon->Height()))
    icon->Picture = std::make_shared<forms::TBitmapGraphic>(std::move(*portrait));
  about::AboutBox->ShowModal();
}
}  // namespace slideshow
