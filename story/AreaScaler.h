#pragma once
// Scales a picture whose rows arrive one at a time, top to bottom, as a decoder gives them, so a
// photo never has to be held at its full size. Each target pixel is the average of the source
// area under it, each source pixel weighted by its share of that area; when enlarging, the area
// is one source pixel wide, which blends neighbours linearly. Only the few target rows that
// still take source rows are held.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace story {

class AreaScaler {
 public:
  // A row of the result: `width` pixels of R, G, B bytes.
  using RowOut = std::function<void(int y, const std::uint8_t* rgb)>;
  // The source is `sourceWidth` x `sourceHeight`; the part of it scaled is the centred crop of
  // `cropWidth` x `cropHeight` source pixels (fractions allowed), to `width` x `height`.
  AreaScaler(int sourceWidth, int sourceHeight, double cropWidth, double cropHeight, int width,
             int height, RowOut out);

  // The next source row: `sourceWidth` pixels of R, G, B bytes. Rows after the last one the
  // result needs are ignored.
  void AddRow(const std::uint8_t* rgb);
  // True once every row of the result has gone out: the rest of the source is not needed.
  bool Done() const { return next_ == static_cast<int>(rows_.size()); }

  // The source pixels that make one target pixel along one side, with their weights.
  struct Taps {
    int first = 0;
    std::vector<float> weights;
  };

 private:
  std::vector<Taps> columns_, rows_;
  RowOut out_;
  int sourceRow_ = 0;
  int next_ = 0;                          // the first target row not sent yet
  std::deque<std::vector<float>> open_;  // the sums of target rows next_, next_ + 1, ...
  std::vector<float> across_;            // the current source row, scaled across
  std::vector<std::uint8_t> finished_;
};

}  // namespace story
