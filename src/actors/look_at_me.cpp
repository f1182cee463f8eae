/*
 * Registers the component's two references with reflection and holds no logic.
 */
#include "actors/look_at_me.h"

#include "platform/core/reflection.h"
#include "play/game_play_manager.h"

namespace ys {

YS_COMPONENT(LookAtMe, t) {
  t.field("gpm", &LookAtMe::gpm);
  t.field("arrow", &LookAtMe::arrow);
}

}  // namespace ys
