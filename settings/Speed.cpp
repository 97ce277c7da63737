#include "settings/Speed.h"

#include <algorithm>
#include <string>
#include <utility>

#include "forms/StrToInt.h"
#include "host/CommandLine.h"
#include "platform/Platform.h"
#include "slideshow/MainForm.h"

namespace settings {

namespace {
// The largest interval a timer takes (USER_TIMER_MAXIMUM).
constexpr std::int64_t kLongestTimerInterval = 0x7FFFFFFF;

std::optional<std::int32_t> NumberFromText(std::string text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.replace(0, 2, "$");
  return forms::StrToInt(text);
}
}  // namespace

std::string SubKey() { return std::string(kSpeedKey) + "\\" + kSpeedSection; }

std::int32_t SpeedFromText(std::string text) {
  return NumberFromText(std::move(text)).value_or(kDefaultSpeed);
}

std::optional<std::int32_t> SpeedAt(Source source, const platform::RegReading& reading) {
  // Nothing there, or nothing readable: the next layer decides.
  if (reading.status != platform::RegReading::Status::Found) return std::nullopt;
  const platform::RegValue& value = reading.value;
  const bool own = source == Source::User;
  std::optional<std::int32_t> speed;
  switch (value.type) {
    case platform::RegType::String:
      speed = own ? SpeedFromText(value.text) : NumberFromText(value.text);
      break;
    // A number stored by hand as a DWORD means that number; SaveSpeed turns it into text.
    case platform::RegType::Dword: speed = static_cast<std::int32_t>(value.dword); break;
    case platform::RegType::Other: break;
  }
  if (!own && speed && (*speed < 0 || *speed > 9)) return std::nullopt;
  return speed;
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
  const auto decided =
      settings::Decide(registry, settings::SubKey(), settings::kSpeedValue, settings::SpeedAt,
                       settings::kDefaultSpeed, host::CommandLineSwitches().speed);
  Speed = decided.value;
  SpeedSource = decided.source;
}

void Tfmmain::SaveSpeed() {
  // The administrator's speed, a switch's and the system's default stay theirs: only a speed
  // that is the user's, or the program's own default, becomes the user's stored value.
  if (SpeedSource != settings::Source::User && SpeedSource != settings::Source::BuiltIn) return;
  auto& registry = platform::Services().Registry();
  registry.CreateKey(settings::kSpeedKey);
  registry.CreateKey(settings::SubKey());
  registry.SetString(settings::SubKey(), settings::kSpeedValue, std::to_string(Speed));
}

void Tfmmain::ShowStoredSpeed() {
  LoadSpeed();
  // The administrator's speed is shown, not offered.
  const bool administered = SpeedSource == settings::Source::Administrator;
  rgspeed->SetEnabled(!administered);
  lbAdministered->SetVisible(administered);
  rgspeed->SetItemIndex(settings::RadioIndexFor(Speed));
  tmSpeed->SetInterval(settings::TimerIntervalFor(Speed));
}

void Tfmmain::BitBtn1Click(forms::TComponent*) {
  if (SpeedSource != settings::Source::Administrator) {
    const std::int32_t shown = 9 - rgspeed->ItemIndex();
    // Chosen here, it is the user's own now, whatever it started from; a switch's speed left as
    // it was stays the switch's.
    if (SpeedSource != settings::Source::CommandLine || shown != Speed)
      SpeedSource = settings::Source::User;
    Speed = shown;
  }
  OkStoryChoice();
  OkFillChoice();
  Close();
}

void Tfmmain::BitBtn2Click(forms::TComponent*) { Close(); }

}  // namespace slideshow
