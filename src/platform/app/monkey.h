#pragma once
// The monkey (`--monkey SECONDS`): random taps, holds and Back presses, drawn from the run's
// seed, on whatever widget is on top in whatever scene the game has reached, and random holds
// of the on-screen controls. A quit the game asks for sends it back to the first scene of the
// list, so the monkey plays the whole time. At the end one log line counts what it did, the
// scenes it reached and the memory in use after warm-up and at the end.
#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "platform/core/handle.h"

namespace ys {

class Engine;
class Selectable;

class Monkey {
 public:
  Monkey(uint64_t seed, double seconds);
  // Before each frame.
  void step(Engine& engine);
  // The closing log line.
  void report(Engine& engine);

 private:
  void release(bool over);
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  std::mt19937_64 rng_;
  double seconds_;
  double nextAt_ = 0.3;
  Ref<Selectable> held_;
  int holdFrames_ = 0;
  std::string control_;
  double controlUntil_ = 0;
  bool backDown_ = false;
  long taps_ = 0, holds_ = 0, backs_ = 0, controls_ = 0, quits_ = 0;
  std::set<std::string> scenes_;
  double warmRssMb_ = 0;
};

// Resident memory of this process in MB (0 when unknown).
double residentMegabytes();

}  // namespace ys
