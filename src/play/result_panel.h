#pragma once
// Fills a result panel each time it is shown: a line with the level's time (the time taken, and
// on the completed panel the time that was left) and, on the failed panel, a line that names why
// the level failed (GameConstants::failCause). The countdown is frozen by then, so the lines
// match the label it stopped at.
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "state/game_constants.h"

namespace ys {

class GamePlayManager;

class ResultPanel : public Component {
 public:
  Ref<GamePlayManager> gpm;
  Ref<Text> timeText;
  Ref<Text> causeText;        // wired on the failed panel only
  bool showTimeLeft = false;  // the completed panel's

  void onEnable() override;

  // The cause line's words; empty for None (the line stays blank).
  static const char* causeLine(FailCause cause);
  // "Time taken 0:40" or "Time taken 0:40   Time left 0:50", in the countdown's format.
  static std::string timeLine(float limit, float left, bool withLeft);
};

}  // namespace ys
