#pragma once
#include <functional>

namespace slideshow {
// The wipes' random numbers: seeded once from the time of day; tests replace the source.
void Randomize();
// A uniform integer from 0 to range − 1.
int Random(int range);
void SetRandomSource(std::function<int(int range)> source);
}  // namespace slideshow
