#pragma once
// The level's countdown: shows the time left as minutes and seconds and raises
// GameConstants::isLevelFail once 1 s or less is left. Game time only, so it stands still
// while the game is paused.
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace ys {

class Timer : public Component {
 public:
  float timeLeft = 300.0f;
  bool stop = false;
  float minutes = 0.0f;
  float seconds = 0.0f;
  Ref<Text> text;

  void onStart() override;
  void onUpdate() override;
  void startTimer(float from);

  // The time limit of a level, in seconds.
  static float limitForLevel(int level);
  // "m:ss": whole minutes, then seconds rounded half away from zero with two digits.
  static std::string formatLabel(float minutes, float seconds);
  // A span of seconds split as the countdown splits it, in the label's format; below 0 is 0:00.
  static std::string formatSeconds(float seconds);
  // The time the countdown was started at (the level's limit).
  float startedFrom() const { return from_; }

 private:
  void step();
  Routine labelRoutine();

  float from_ = 0.0f;
};

}  // namespace ys
