#pragma once
// Local time and its text in the user's locale.

#include "platform/Platform.h"

namespace linuxos {

class Clock final : public platform::ClockService {
 public:
  platform::LocalTime Now() override;
  std::string ShortDateText(const platform::LocalTime& t) override;  // %x
  std::string LongTimeText(const platform::LocalTime& t) override;   // %X
};

}  // namespace linuxos
