#pragma once
// Seeded random numbers: the only source of randomness, so that runs repeat. The engine owns
// one, seeded from its options (Engine::random()).
#include <cstdint>
#include <random>

namespace ys {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : rng_(seed) {}
  void seed(uint64_t s) { rng_.seed(s); }
  float value();                    // [0, 1)
  float range(float lo, float hi);  // [lo, hi)
  int range(int lo, int hiExclusive);
  uint64_t next() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

}  // namespace ys
