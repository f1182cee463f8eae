/*
 * Counts a level's time down in step, once per frame, and keeps minutes and seconds for the label.
 * startTimer begins a run, and setting stop freezes it.
 */
#include "play/timer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/reflection.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(Timer, t) {
  t.field("timeLeft", &Timer::timeLeft);
  t.field("stop", &Timer::stop);
  t.field("minutes", &Timer::minutes);
  t.field("seconds", &Timer::seconds);
  t.field("text", &Timer::text);
  t.op("startTimer", &Timer::startTimer);
}

float Timer::limitForLevel(int level) {
  switch (level) {
    case 1:
    case 2:
    case 3:
      return 90.0f;
    case 4:
    case 5:
      return 120.0f;
    case 7:
      return 420.0f;
    case 8:
      return 600.0f;
    // Covers level 6 and any number outside 1 to 8.
    default:
      return 300.0f;
  }
}

std::string Timer::formatLabel(float m, float s) {
  return fmt::format("{}:{:02}", static_cast<long>(std::round(m)), static_cast<long>(std::round(s)));
}

std::string Timer::formatSeconds(float s) {
  // Written as a negated test so that NaN also gives 0:00.
  if (!(s > 0.0f)) return formatLabel(0.0f, 0.0f);
  // 125.4 s splits into 2 and 5.4 and reads 2:05; 119.7 s reads 1:59, as the cap stops 59.7 from
  // rounding to 60.
  return formatLabel(std::floor(s / 60.0f), std::min(std::fmod(s, 60.0f), 59.0f));
}

void Timer::onStart() { startTimer(limitForLevel(GameConstants::activeLevel)); }

void Timer::onUpdate() { step(); }

void Timer::startTimer(float from) {
  // Cleared first, because both step and labelRoutine do nothing while it is set.
  stop = false;
  from_ = from;
  timeLeft = from;
  step();
  startRoutine("labelRoutine", labelRoutine());
}

void Timer::step() {
  if (stop) return;
  timeLeft -= Time::deltaTime();
  minutes = std::floor(timeLeft / 60.0f);
  // Capped before rounding, so the label never shows 60 seconds.
  seconds = std::min(std::fmod(timeLeft, 60.0f), 59.0f);
  // Below zero the floor gives -1, so an overrun ends the count at 0:00.
  if (minutes < 0.0f) {
    stop = true;
    minutes = 0.0f;
    seconds = 0.0f;
  }
  text->setText(formatLabel(minutes, seconds));
  // Checked on every unfrozen frame: the level fails while the label still reads 0:01.
  if (timeLeft <= 1.0f) {
    GameConstants::noteFailCause(FailCause::TimeRanOut);
    GameConstants::isLevelFail = true;
  }
}

Routine Timer::labelRoutine() {
  while (!stop) {
    text->setText(formatLabel(minutes, seconds));
    co_await waitSeconds(0.2f);
  }
}

}  // namespace ys
