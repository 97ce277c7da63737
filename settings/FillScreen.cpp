/*
 * Reads, shows and stores the fill choice of the setup panel. ShowStoredFill records the decided
 * value and the layer it came from; OkFillChoice later compares the radio group with that record,
 * and writes to the registry only when they differ and the administrator has not decided.
 */
#include "settings/FillScreen.h"

#include "forms/Application.h"
#include "forms/StrToInt.h"
#include "settings/Speed.h"
#include "slideshow/MainForm.h"

namespace settings {

// The layer makes no difference here: a 0 in a policy is an answer too, and keeps the fill off
// over the user's own "1".
std::optional<bool> FillAt(Source, const platform::RegReading& reading) {
  if (reading.status != platform::RegReading::Status::Found) return std::nullopt;
  switch (reading.value.type) {
    case platform::RegType::Dword: return reading.value.dword != 0;
    case platform::RegType::String:
      if (const auto n = forms::StrToInt(reading.value.text)) return *n != 0;
      return std::nullopt;
    case platform::RegType::Other: break;
  }
  return std::nullopt;
}

Decided<bool> DecideFill(platform::RegistryService& registry) {
  return Decide(registry, SubKey(), kFillValue, FillAt, false);
}

void SaveFillChoice(platform::RegistryService& registry, bool fill) {
  registry.CreateKey(kSpeedKey);
  registry.CreateKey(SubKey());
  registry.SetString(SubKey(), kFillValue, fill ? "1" : "0");
}

}  // namespace settings

namespace slideshow {

void Tfmmain::ShowStoredFill() {
  const auto decided = settings::DecideFill(platform::Services().Registry());
  FillChoice = FillAtShow = decided.value;
  FillSource = decided.source;
  // The administrator's choice is shown, not offered.
  rgfill->SetEnabled(FillSource != settings::Source::Administrator);
  rgfill->SetItemIndex(FillChoice ? 1 : 0);
}

void Tfmmain::OkFillChoice() {
  if (FillSource == settings::Source::Administrator) return;
  // Only a change made here is stored: a value the system's defaults gave stays theirs.
  FillChoice = rgfill->ItemIndex() == 1;
  if (FillChoice == FillAtShow) return;
  // A failed write is reported but not passed on, so BitBtn1Click still goes on to close the
  // panel.
  try {
    settings::SaveFillChoice(platform::Services().Registry(), FillChoice);
  } catch (const platform::RegistryError& e) {
    forms::Application->ShowException(e.what());
  }
}

}  // namespace slideshow
