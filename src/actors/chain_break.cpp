/*
 * Notes the cause of the failure before raising the shared fail flag; the break force only goes to
 * the log.
 */
#include "actors/chain_break.h"

#include "platform/core/reflection.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(ChainBreak, t) {}

void ChainBreak::onJointBreak(float breakForce) {
  GameConstants::noteFailCause(FailCause::ChainBroke);
  GameConstants::isLevelFail = true;
  log::info("chain broke: {}", breakForce);
}

}  // namespace ys
