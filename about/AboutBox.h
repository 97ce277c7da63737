#pragma once
// The modal About dialog: program name and version, credits, and the maker's web address as a
// link that the desktop shell opens.

#include "forms/Controls.h"
#include "forms/Form.h"

namespace about {

// The maker's web address: shown by the link label and opened by its click.
inline constexpr const char* kMakerWebAddress = "https://www.orvane.example/";

class TAboutBox : public forms::TForm {
 public:
  explicit TAboutBox(forms::TComponent* owner);

  forms::TPanel* Panel1;
  forms::TImage* ProgramIcon;
  forms::TLabel* ProductName;
  forms::TLabel* Version;
  forms::TLabel* Copyright;
  forms::TLabel* Label1;
  forms::TLabel* Label8;
  forms::TLabel* Label2;
  forms::TBitBtn* BitBtn2;

  void Label8Click(forms::TComponent* sender);
};

extern TAboutBox* AboutBox;

}  // namespace about
