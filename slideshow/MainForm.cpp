/*
 * Builds the saver's form in code: its controls with their positions, fonts and starting pictures,
 * and the links from their events to the form's handlers. Small helpers each create one kind of
 * control with the form as its owner, and the build methods store the results in the form's
 * members, which the script walk, layout and story code then use directly. The constructor fixes
 * the form's size first, because the caption rows take its width, then builds captions, pictures
 * and panel. The timer and saver component follow, and events are bound last, when the controls
 * they hang on exist.
 */
#include "slideshow/MainForm.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "forms/BmpFile.h"
#include "forms/JpegImage.h"
#include "slideshow/Gift.h"

namespace slideshow {

// The constructor does not set this, so creating a form does not by itself make it the one pointed
// to here.
Tfmmain* fmmain = nullptr;

namespace {
using forms::TFont;

constexpr forms::TColor kYellow = forms::clYellow;

// Decodes straight away. Bytes that do not read as a bitmap give an empty bitmap, so the image
// still gets a picture object and not null.
std::shared_ptr<forms::TGraphic> BitmapPicture(content::Blob blob) {
  auto bitmap = forms::ReadBmp({blob.data, blob.size});
  return std::make_shared<forms::TBitmapGraphic>(bitmap ? std::move(*bitmap) : forms::TBitmap());
}

// Kept in the program's bytes until drawn (the title card is shown from them as it is), and
// read into a bitmap of its own only when a wipe writes to it.
std::shared_ptr<forms::TGraphic> StoredPicture(content::Blob blob, bool jpeg) {
  // The span only points at the blob's bytes and holds no copy of them.
  const std::span<const unsigned char> bytes(blob.data, blob.size);
  // The caller says which format the bytes are in; nothing here looks at them to find out.
  if (jpeg) return std::make_shared<forms::TJpegImage>(bytes);
  return std::make_shared<forms::TBmpImage>(bytes);
}

// Unlike BitmapPicture, this gives null when the bytes do not read, so the button is left with no
// glyph instead of an empty one.
std::shared_ptr<forms::TBitmap> Glyph(content::Blob blob) {
  auto bitmap = forms::ReadBmp({blob.data, blob.size});
  return bitmap ? std::make_shared<forms::TBitmap>(std::move(*bitmap)) : nullptr;
}

// AutoSize is off so that a row keeps its height whatever caption climbs into it; otherwise the
// stack, and the picture band that ends at l8's top, would shift as the text changes. The
// alignment decides the final position, so of the bounds set here the height is what matters.
forms::TLabel* CaptionLabel(Tfmmain* form, const char* name, int height, int fontHeight,
                            bool bold, forms::TColor colour) {
  auto* label = new forms::TLabel(form);
  label->Name = name;
  label->SetParent(form);
  label->AutoSize = false;
  label->Alignment = forms::TAlignment::taCenter;
  label->Color = forms::clBlack;
  label->SetBounds(0, 0, form->Width(), height);
  label->SetFont(TFont{"MS Serif", fontHeight, bold, false, colour});
  label->SetAlign(forms::TAlign::alBottom);
  return label;
}

// The OK, Cancel and About buttons sit together along the panel's bottom.
constexpr int kButtonsTop = 450;

forms::TBitBtn* SetupButton(Tfmmain* form, forms::TPanel* panel, const char* name, int left,
                            const char* caption, int tabOrder, int top = kButtonsTop) {
  auto* button = new forms::TBitBtn(form);
  button->Name = name;
  button->SetParent(panel);
  button->SetBounds(left, top, 75, 25);
  button->SetCaption(caption);
  button->TabOrder = tabOrder;
  return button;
}

// A width of 0 lets the label size itself to its caption. Any other width fixes a box 13 pixels
// high, so a long text such as a file path cannot spread over the control beside it.
forms::TLabel* PanelLabel(Tfmmain* form, forms::TPanel* panel, const std::string& name, int left,
                          int top, int width = 0) {
  auto* label = new forms::TLabel(form);
  label->Name = name;
  label->SetParent(panel);
  label->AutoSize = width == 0;
  label->SetBounds(left, top, width, width == 0 ? 0 : 13);
  return label;
}

// A radio group across the panel, `rows.top` down and `rows.height` high, its first item chosen.
struct Rows {
  int top, height;
};
// The items go in before the index is set, so that index 0 names an item that exists. A caller
// wanting another default sets it afterwards, as the speed group does.
forms::TRadioGroup* PanelChoice(Tfmmain* form, forms::TPanel* panel, const char* name, Rows rows,
                                const char* caption, std::vector<std::string> items, int columns,
                                int tabOrder) {
  auto* group = new forms::TRadioGroup(form);
  group->Name = name;
  group->SetParent(panel);
  group->SetBounds(12, rows.top, 273, rows.height);
  group->SetCaption(caption);
  group->Columns = columns;
  group->Items = std::move(items);
  group->SetItemIndex(0);
  group->TabOrder = tabOrder;
  return group;
}

// Makes an image that serves as a store for a picture and is not seen itself, so its 105 x 105
// bounds say nothing about the picture's size.
forms::TImage* HiddenPicture(Tfmmain* form, const std::string& name,
                             std::shared_ptr<forms::TGraphic> picture) {
  auto* image = new forms::TImage(form);
  image->Name = name;
  image->SetParent(form);
  image->SetBounds(0, 0, 105, 105);
  image->Hide();
  image->Picture = std::move(picture);
  return image;
}
}  // namespace

Tfmmain::Tfmmain(forms::TComponent* owner) : TForm(owner) {
  Name = "fmmain";
  SetCaption("Tobble screen saver");
  SetBorderStyle(forms::TFormBorderStyle::bsNone);
  Color = forms::clBlack;
  SetBounds(289, 329, 0, 0);
  SetClientWidth(711);
  SetClientHeight(536);
  SetFont(TFont{"MS Sans Serif", 11, false, false, forms::clWindowText});
  DesignVisible = true;
  BuildCaptionStack();
  BuildPictures();
  BuildSetupPanel();

  tmSpeed = new forms::TTimer(this);
  tmSpeed->Name = "tmSpeed";
  // Off until the full-screen or preview handler has placed the picture and prepared the story; a
  // tick before that would already walk the script.
  tmSpeed->SetEnabled(false);
  // A starting value only: showing the form sets the interval from the stored speed.
  tmSpeed->SetInterval(2100);

  ScreenSaver1 = new host::TScreenSaver(this);
  ScreenSaver1->Name = "ScreenSaver1";
  ScreenSaver1->ConfigurationBoxStyle = host::TConfigBoxStyle::cbsPanel;
  // The panel must have been built by now, since the component is handed the pointer itself.
  ScreenSaver1->ConfigurationBoxPanel = panSetup;
  BindEvents();
}

// Text enters at l1 and climbs to l8, so the rows get lower and their fonts smaller in that order.
// Label1 is outside that walk. The nine heights add up to 202, which leaves 334 of the 536 design
// rows above l8 for the picture.
void Tfmmain::BuildCaptionStack() {
  Label1 = CaptionLabel(this, "Label1", 50, 32, true, forms::clWhite);
  l1 = CaptionLabel(this, "l1", 35, 32, true, kYellow);
  l2 = CaptionLabel(this, "l2", 27, 24, true, kYellow);
  l3 = CaptionLabel(this, "l3", 21, 19, true, kYellow);
  l4 = CaptionLabel(this, "l4", 19, 16, true, kYellow);
  l5 = CaptionLabel(this, "l5", 16, 13, true, kYellow);
  l6 = CaptionLabel(this, "l6", 13, 11, true, kYellow);
  l7 = CaptionLabel(this, "l7", 11, 9, true, kYellow);
  l8 = CaptionLabel(this, "l8", 10, 8, false, kYellow);
}

void Tfmmain::BuildPictures() {
  imtobble = new forms::TImage(this);
  imtobble->Name = "imtobble";
  imtobble->SetParent(this);
  imtobble->SetBounds(44, 8, 640, 480);
  // Lets the same picture fill the control when the layout makes it 320 x 240 or 640 x 480.
  imtobble->Stretch = true;
  imtobble->Picture = StoredPicture(content::TitleCard(), false);

  lbtext = new forms::TListBox(this);
  lbtext->Name = "lbtext";
  lbtext->SetParent(this);
  lbtext->SetBounds(24, 344, 81, 81);
  lbtext->Hide();
  // The hidden list box is the script itself: the walk reads its rows by index, and a story that
  // plays replaces them.
  lbtext->Items = content::ScriptRows();

  // Read at once (one bit a pixel, a few pages): made 24-bit by the first wipe, its black rows
  // are never written, so they take no memory.
  imblack = HiddenPicture(this, "imblack", BitmapPicture(content::Black()));
  // Scratch space for the wipes at the standard picture size; a story that fills the screen
  // replaces it and imblack with larger ones.
  imtemp = HiddenPicture(this, "imtemp",
                         std::make_shared<forms::TBitmapGraphic>(forms::TBitmap(640, 480)));
  // Pages count from 1 and the array from 0, so page 14 is Image[13]; code that shows a page
  // subtracts 1 in the same way.
  for (int k = 1; k <= 14; ++k)
    Image[k - 1] = HiddenPicture(this, "Image" + std::to_string(k),
                                 StoredPicture(content::Page(k), content::PageIsJpeg(k)));
}

// Positions are fixed numbers that depend on one another, so a control that grows means moving
// those below it. For example, the story group ends at 212 + 57 = 269, just above the Choose
// button at 272, and the fill group ends at 402 + 41 = 443, just above the buttons at 450.
void Tfmmain::BuildSetupPanel() {
  panSetup = new forms::TPanel(this);
  panSetup->Name = "panSetup";
  panSetup->SetParent(this);
  panSetup->SetBounds(200, 136, 297, kButtonsTop + 41);
  panSetup->Hide();

  Label2 = PanelLabel(this, panSetup, "Label2", 16, 16);
  Label2->SetCaption("Select the message speed below: 1 slowest - 10 fastest.");

  std::vector<std::string> speeds;
  for (int i = 1; i <= 10; ++i) speeds.push_back(std::to_string(i));
  rgspeed = PanelChoice(this, panSetup, "rgspeed", {40, 153}, "Message speed", std::move(speeds), 2,
                        1);
  // Index 4 is the item "5", as the items start at 1.
  rgspeed->SetItemIndex(4);

  // In the gap between the radio group (its bottom edge at 193) and the pictures (at 212).
  lbAdministered = PanelLabel(this, panSetup, "lbAdministered", 16, 194);
  lbAdministered->SetCaption("Your administrator has set the message speed.");
  lbAdministered->Hide();

  // A saver make pet made offers the story built into it where others offer Tobble's.
  const std::optional<std::string> gift = GiftName();
  // Item 0 is the built-in story and item 1 the user's own.
  rgstory = PanelChoice(this, panSetup, "rgstory", {212, 57}, "Pictures",
                        {gift ? "The story of " + *gift : "The Tobble story", "My own story:"}, 1,
                        4);
  // Ends at 16 + 188 = 204, short of the Choose button at 210.
  lbStoryFile = PanelLabel(this, panSetup, "lbStoryFile", 16, 278, 188);
  btChoose = SetupButton(this, panSetup, "btChoose", 210, "Choose...", 5, 272);
  lbStoryAdministered = PanelLabel(this, panSetup, "lbStoryAdministered", 16, 302);
  lbStoryAdministered->SetCaption("Your administrator has chosen the pictures.");
  lbStoryAdministered->Hide();
  // The step of 13 equals a fixed label's height, so the lines touch without overlapping: the
  // sixth starts at 318 + 65 = 383.
  for (int i = 0; i < kProblemLines; ++i) {
    lbProblem[i] = PanelLabel(this, panSetup, "lbProblem" + std::to_string(i + 1), 16, 318 + 13 * i,
                              265);
    TFont dark = Font();
    dark.Color = 0x000080;  // dark red
    lbProblem[i]->SetFont(dark);
    lbProblem[i]->Hide();
  }

  // Under the problem lines, whose last one ends at 396.
  rgfill = PanelChoice(this, panSetup, "rgfill", {402, 41}, "My own story's photos",
                       {"640 x 480", "Fill the screen"}, 2, 6);

  // The tab order is given apart from the creation order: OK is 0, the speed group 1, Cancel 2 and
  // About 3, with the story and fill controls after them.
  BitBtn5 = SetupButton(this, panSetup, "BitBtn5", 29, "About", 3);
  BitBtn5->Glyph = Glyph(content::GlyphAbout());
  BitBtn1 = SetupButton(this, panSetup, "BitBtn1", 125, "OK", 0);
  BitBtn1->Default = true;
  BitBtn1->Glyph = Glyph(content::GlyphOk());
  BitBtn2 = SetupButton(this, panSetup, "BitBtn2", 208, "Cancel", 2);
  BitBtn2->Cancel = true;
  BitBtn2->Kind = forms::TBitBtnKind::bkCancel;
}

// Each lambda captures this form's address, so the form must stay alive and in place while its
// controls can raise events.
void Tfmmain::BindEvents() {
  OnCreate = [this](forms::TForm* s) { FormCreate(s); };
  OnShow = [this](forms::TForm* s) { FormShow(s); };
  OnCloseQuery = [this](forms::TForm* s, bool& canClose) { FormCloseQuery(s, canClose); };
  OnClose = [this](forms::TForm* s, forms::TCloseAction& action) { FormClose(s, action); };
  OnKeyPress = [this](forms::TForm* s, char& key) { FormKeyPress(s, key); };
  OnResize = [this](forms::TForm* s) { FormResize(s); };
  OnMouseMove = [this](forms::TControl* s, int x, int y) { FormMouseMove(s, x, y); };
  // The picture covers much of the form, so pointer movement over it is sent to the same handler
  // as movement over the bare form.
  imtobble->OnMouseMove = [this](forms::TControl* s, int x, int y) { FormMouseMove(s, x, y); };
  tmSpeed->OnTimer = [this](forms::TTimer* s) { tmSpeedTimer(s); };
  BitBtn1->OnClick = [this](forms::TControl* s) { BitBtn1Click(s); };
  BitBtn2->OnClick = [this](forms::TControl* s) { BitBtn2Click(s); };
  BitBtn5->OnClick = [this](forms::TControl* s) { BitBtn5Click(s); };
  btChoose->OnClick = [this](forms::TControl* s) { btChooseClick(s); };
  ScreenSaver1->OnMainSaverActive = [this](forms::TComponent* s) { ScreenSaver1MainSaverActive(s); };
  ScreenSaver1->OnPreviewActive = [this](forms::TComponent* s) { ScreenSaver1PreviewActive(s); };
  ScreenSaver1->OnConfigBoxActive = [this](forms::TComponent* s) { ScreenSaver1ConfigBoxActive(s); };
}

}  // namespace slideshow
