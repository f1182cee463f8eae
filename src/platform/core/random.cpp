/*
 * Turns raw 64-bit draws from the seeded generator into floats and ints; most calls advance that
 * shared state, so call order decides the results.
 */
#include "platform/core/random.h"

namespace ys {

// The shift keeps the top 24 bits, which a float holds exactly, so the largest result is
// 16777215/16777216 and never rounds up to 1.
float Random::value() { return static_cast<float>((rng_() >> 40) * (1.0 / 16777216.0)); }

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

// An empty or reversed range returns lo without using up a draw.
int Random::range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  // The subtraction is done in 64 bits because the distance between two ints, such as -2000000000
  // and 2000000000, can overflow an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
  return static_cast<int>(lo + static_cast<int64_t>(rng_() % span));
}

}  // namespace ys
