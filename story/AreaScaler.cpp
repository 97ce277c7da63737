#include "story/AreaScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace story {
namespace {

// The taps of each of `size` target pixels along a side of `sourceSize` source pixels, of which
// the centred `length` are scaled.
std::vector<AreaScaler::Taps> TapsAlong(int sourceSize, double length, int size) {
  std::vector<AreaScaler::Taps> taps(static_cast<std::size_t>(std::max(size, 0)));
  const double step = length / size;
  const double window = std::max(1.0, step);
  const double start = (sourceSize - length) / 2;
  for (int j = 0; j < size; ++j) {
    const double centre = start + (j + 0.5) * step;
    const double low = std::clamp(centre - window / 2, 0.0, sourceSize - 1.0);
    const double high = std::clamp(centre + window / 2, low + 1e-6, static_cast<double>(sourceSize));
    AreaScaler::Taps& tap = taps[static_cast<std::size_t>(j)];
    tap.first = static_cast<int>(std::floor(low));
    const int last = std::max(tap.first, static_cast<int>(std::ceil(high)) - 1);
    float total = 0;
    for (int i = tap.first; i <= last; ++i) {
      const float weight = static_cast<float>(std::min<double>(high, i + 1) - std::max<double>(low, i));
      tap.weights.push_back(weight);
      total += weight;
    }
    for (float& weight : tap.weights) weight /= total;
  }
  return taps;
}

}  // namespace

AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, double cropWidth, double cropHeight,
                       int width, int height, RowOut out)
    : columns_(TapsAlong(sourceWidth, cropWidth, width)),
      rows_(TapsAlong(sourceHeight, cropHeight, height)),
      out_(std::move(out)),
      across_(3 * columns_.size()),
      finished_(3 * columns_.size()) {}

void AreaScaler::AddRow(const std::uint8_t* rgb) {
  const int y = sourceRow_++;
  // Rows above the crop are not scaled at all.
  if (Done() || rows_[static_cast<std::size_t>(next_)].first > y) return;
  float* across = across_.data();
  for (const Taps& tap : columns_) {
    const std::uint8_t* pixel = rgb + 3 * static_cast<std::size_t>(tap.first);
    float r = 0, g = 0, b = 0;
    for (float weight : tap.weights) {
      r += weight * pixel[0];
      g += weight * pixel[1];
      b += weight * pixel[2];
      pixel += 3;
    }
    *across++ = r;
    *across++ = g;
    *across++ = b;
  }
  // Add the row to every open target row it lies under, opening them as it reaches them.
  for (std::size_t k = 0; next_ + static_cast<int>(k) < static_cast<int>(rows_.size()); ++k) {
    const Taps& tap = rows_[static_cast<std::size_t>(next_) + k];
    if (tap.first > y) break;
    if (open_.size() <= k) open_.emplace_back(across_.size(), 0.0f);
    const int at = y - tap.first;
    if (at >= static_cast<int>(tap.weights.size())) continue;
    const float weight = tap.weights[static_cast<std::size_t>(at)];
    float* sum = open_[k].data();
    const float* add = across_.data();
    for (std::size_t i = 0, n = across_.size(); i < n; ++i) sum[i] += weight * add[i];
  }
  while (!Done()) {
    const Taps& tap = rows_[static_cast<std::size_t>(next_)];
    if (tap.first + static_cast<int>(tap.weights.size()) - 1 > y) break;
    const std::vector<float>& sum = open_.front();
    // The sums are of non-negative samples with weights adding up to one.
    for (std::size_t i = 0; i < sum.size(); ++i)
      finished_[i] = static_cast<std::uint8_t>(std::min(sum[i] + 0.5f, 255.0f));
    out_(next_++, finished_.data());
    open_.pop_front();
  }
}

}  // namespace story
