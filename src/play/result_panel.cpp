/*
 * Writes the result lines whenever the panel is enabled, reading the failure cause from
 * GameConstants and the times from the manager's Timer. The cause must therefore be noted before
 * the panel is shown.
 */
#include "play/result_panel.h"

#include <algorithm>

#include "platform/core/reflection.h"
#include "play/game_play_manager.h"
#include "play/timer.h"

namespace ys {

YS_COMPONENT(ResultPanel, t) {
  t.field("gpm", &ResultPanel::gpm);
  t.field("timeText", &ResultPanel::timeText);
  t.field("causeText", &ResultPanel::causeText);
  t.field("showTimeLeft", &ResultPanel::showTimeLeft);
}

const char* ResultPanel::causeLine(FailCause cause) {
  switch (cause) {
    case FailCause::None:
      return "";
    case FailCause::TimeRanOut:
      return "Time ran out";
    case FailCause::LoadDropped:
      return "A fragile load fell to the ground";
    case FailCause::IntoTheSea:
      return "The vehicle went into the sea";
    case FailCause::HitObstacle:
      return "The vehicle hit an obstacle";
    case FailCause::ChainBroke:
      return "The chain holding the load broke";
    case FailCause::RivalWon:
      return "The rival won the race";
    case FailCause::DeliveryFailed:
      return "The delivery failed";
    case FailCause::GarbageFailed:
      return "The garbage run failed";
  }
  // Reached only by a value outside the enum, which then gives a blank line too.
  return "";
}

std::string ResultPanel::timeLine(float limit, float left, bool withLeft) {
  // The limit is raised to 0 first because std::clamp needs its upper bound to be no lower than
  // its lower one. With limit 90 and left 50 the line reads 0:40 taken and 0:50 left; a left of
  // -0.2 counts as 0, giving 1:30 taken.
  limit = std::max(limit, 0.0f);
  left = std::clamp(left, 0.0f, limit);
  std::string line = "Time taken " + Timer::formatSeconds(limit - left);
  if (withLeft) line += "   Time left " + Timer::formatSeconds(left);
  return line;
}

void ResultPanel::onEnable() {
  // The cause first: it needs no countdown.
  if (causeText) causeText->setText(causeLine(GameConstants::failCause));
  const Timer& t = *gpm->time;
  timeText->setText(timeLine(t.startedFrom(), t.timeLeft, showTimeLeft));
}

}  // namespace ys
