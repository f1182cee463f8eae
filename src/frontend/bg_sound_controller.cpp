/*
 * Decides in onCreate whether this object claims the shared instance slot or gives way.
 */
#include "frontend/bg_sound_controller.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(BgSoundController, t) {}

Ref<BgSoundController> BgSoundController::instance;

void BgSoundController::onCreate() {
  if (instance && instance.get() != this) {
    engine().destroy(gameObject());
    // Returning here keeps the duplicate from replacing instance and from being kept across loads.
    return;
  }
  instance = Ref<BgSoundController>(this);
  engine().keepAcrossLoads(gameObject());
}

}  // namespace ys
