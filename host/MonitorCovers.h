#pragma once
// The other monitors during a full-screen run: the saver form stays where its own rules put it,
// and every monitor it leaves bare gets a black cover window. Input on a cover is the form's
// input; covers follow monitors that come and go, and close with this object.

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

  // Covers each monitor that the form does not reach and releases the covers of monitors that
  // are gone (or that the form reaches now); the covers of unchanged monitors stay as they are.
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
