/*
 * Hides the health icon that matches the shared hit counter. Nothing here watches the counter:
 * changeHealth is registered as an op, so a binding can call it after each count.
 */
#include "play/user_health.h"

#include "platform/core/reflection.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(UserHealth, t) {
  t.field("gpm", &UserHealth::gpm);
  t.field("health1", &UserHealth::health1);
  t.field("health2", &UserHealth::health2);
  t.field("health3", &UserHealth::health3);
  t.field("health4", &UserHealth::health4);
  t.field("health5", &UserHealth::health5);
  t.op("changeHealth", &UserHealth::changeHealth);
}

// Count 3 hides health3 alone, so a skipped call leaves its icon showing; 0 or above 5 changes
// nothing.
void UserHealth::changeHealth() {
  // The last icon goes first; icons never come back within a scene.
  switch (GameConstants::hitCount) {
    case 1:
      health5->setActive(false);
      break;
    case 2:
      health4->setActive(false);
      break;
    case 3:
      health3->setActive(false);
      break;
    case 4:
      health2->setActive(false);
      break;
    case 5:
      health1->setActive(false);
      break;
    default:
      break;
  }
}

}  // namespace ys
