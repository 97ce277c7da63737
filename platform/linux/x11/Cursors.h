#pragma once
// The process-wide cursor display counter (the cursor shows while it is 0 or more), and the blank
// cursor our windows carry while it hides the cursor.

struct _XDisplay;

namespace linuxos {

class Cursors {
 public:
  explicit Cursors(_XDisplay* display) : display_(display) {}
  ~Cursors();
  Cursors(const Cursors&) = delete;
  Cursors& operator=(const Cursors&) = delete;

  // Adds `delta`; the new count.
  int Change(int delta) { return counter_ += delta; }
  bool Hidden() const { return counter_ < 0; }
  // Made on first use.
  unsigned long Blank();

 private:
  _XDisplay* display_;
  int counter_ = 0;
  unsigned long blank_ = 0;
};

}  // namespace linuxos
