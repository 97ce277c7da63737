#pragma once
// A password held only as long as it is needed: one heap copy, wiped when it goes.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string.h>

namespace linuxos {

class Secret {
 public:
  explicit Secret(const char* text) : size_(std::strlen(text) + 1), data_(new char[size_]) {
    std::memcpy(data_.get(), text, size_);
  }
  Secret(Secret&&) noexcept = default;
  Secret& operator=(Secret&&) = delete;
  Secret(const Secret&) = delete;
  ~Secret() {
    if (data_) explicit_bzero(data_.get(), size_);
  }
  const char* c_str() const { return data_.get(); }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

}  // namespace linuxos
