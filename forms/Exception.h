#pragma once
#include <stdexcept>

namespace forms {
// The base of the errors the program raises itself.
class Exception : public std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace forms
