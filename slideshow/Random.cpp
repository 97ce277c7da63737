/*
 * Draws the wipes' random numbers from one shared generator, or from a replacement function while
 * one is set.
 */
#include "slideshow/Random.h"

#include <random>

#include "platform/Platform.h"

namespace slideshow {

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator;
  return generator;
}
std::function<int(int)>& Source() {
  static std::function<int(int)> source;
  return source;
}
}  // namespace

void Randomize() {
  const platform::LocalTime t = platform::Services().Clock().Now();
  const unsigned msOfDay = ((t.hour * 60u + t.minute) * 60u + t.second) * 1000u + t.millisecond;
  Generator().seed(msOfDay);
}

int Random(int range) {
  if (Source()) return Source()(range);
  // Both bounds are inclusive, so Random(3) gives 0, 1 or 2; `range` must be at least 1.
  return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

void SetRandomSource(std::function<int(int)> source) { Source() = std::move(source); }

}  // namespace slideshow
