#include "settings/Speed.h"

#include <algorithm>
#include <string>

#include "forms/StrToInt.h"
#include "platform/Platform.h"
#include "slideshow/MainForm.h"

namespace settings {

namespace {
// The largest interval a timer takes (USER_TIMER_MAXIMUM).
constexpr std::int64_t kLongestTimerInterval = 0x7FFFFFFF;

std::string SubKey() { return std::string(kSpeedKey) + "\\" + kSpeedSection; }
}  // namespace

std::int32_t SpeedFromText(std::string text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.replace(0, 2, "$");
  return forms::StrToInt(text).value_or(kDefaultSpeed);
}

std::int64_t SpeedInterval(std::int32_t speed) {
  return static_cast<std::int64_t>(speed) * 200 + 1200;
}

unsigned TimerIntervalFor(std::int32_t speed) {
  const std::int64_t interval = SpeedInterval(speed);
  if (interval <= 0 || interval > kLongestTimerInterval)
    return static_cast<unsigned>(SpeedInterval(kDefaultSpeed));
  return static_cast<unsigned>(interval);
}

int RadioIndexFor(std::int32_t speed) {
  return static_cast<int>(std::clamp<std::int64_t>(9 - static_cast<std::int64_t>(speed), -1, 9));
}

}  // namespace settings

namespace slideshow {

void Tfmmain::LoadSpeed() {
  auto& registry = platform::Services().Registry();
  // Reading leaves the program's key behind even when nothing is stored yet. Where the registry
  // cannot be written, what is stored is still read and shown.
  try {
    registry.CreateKey(settings::kSpeedKey);
  } catch (const platform::RegistryError&) {
  }
  std::int32_t speed = settings::kDefaultSpeed;
  if (registry.KeyExists(settings::SubKey())) {
    if (const auto value = registry.QueryValue(settings::SubKey(), settings::kSpeedValue)) {
      switch (value->type) {
        case platform::RegType::String: speed = settings::SpeedFromText(value->text); break;
        // A number stored by hand as a DWORD means that number; SaveSpeed turns it into text.
        case platform::RegType::Dword: speed = static_cast<std::int32_t>(value->dword); break;
        case platform::RegType::Other: break;
      }
    }
  }
  Speed = speed;
}

void Tfmmain::SaveSpeed() {
  auto& registry = platform::Services().Registry();
  registry.CreateKey(settings::kSpeedKey);
  registry.CreateKey(settings::SubKey());
  registry.SetString(settings::SubKey(), settings::kSpeedValue, std::to_string(Speed));
}

void Tfmmain::ShowStoredSpeed() {
  LoadSpeed();
  rgspeed->SetItemIndex(settings::RadioIndexFor(Speed));
  tmSpeed->SetInterval(settings::TimerIntervalFor(Speed));
}

void Tfmmain::BitBtn1Click(forms::TComponent*) {
  Speed = 9 - rgspeed->ItemIndex();
  Close();
}

void Tfmmain::BitBtn2Click(forms::TComponent*) { Close(); }

}  // namespace slideshow
