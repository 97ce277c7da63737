#pragma once
// The other monitors during a full-screen run: the saver form stays where its own rules put it,
// and whatever any monitor shows beyond it gets black cover windows, also where a larger monitor
// shows the same place as the form's and more. Input on a cover is the form's input; covers
// follow monitors that come and go, and close with this object.

#include <memory>
#include <vector>

#include "forms/Form.h"
#include "platform/Platform.h"

namespace host {

class MonitorCovers {
 public:
  explicit MonitorCovers(forms::TForm& form);
  ~MonitorCovers();
  MonitorCovers(const MonitorCovers&) = delete;
  MonitorCovers& operator=(const MonitorCovers&) = delete;

  // Covers what the monitors show beyond the form and releases the covers of areas that are gone
  // (or that the form reaches now); the covers of unchanged areas stay as they are.
  void Refresh();

 private:
  struct Cover {
    platform::Monitor area;
    std::unique_ptr<platform::CoverWindow> window;
  };
  platform::CoverInput FormInput();

  forms::TForm& form_;
  std::vector<Cover> covers_;
};

}  // namespace host
