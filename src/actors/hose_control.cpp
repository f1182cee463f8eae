/*
 * Copies the control's state to the particle system on every update, counting readings above 0.5
 * as held. Disabling switches emission off explicitly, whatever the last reading was.
 */
#include "actors/hose_control.h"

#include "platform/core/reflection.h"
#include "platform/input/input.h"
#include "platform/physics/particle_system.h"

namespace ys {

YS_COMPONENT(HoseControl, t) { t.field("control", &HoseControl::control); }

void HoseControl::onUpdate() { deref(getComponent<ParticleSystem>()).emitting = Input::control(control) > 0.5f; }

void HoseControl::onDisable() {
  if (auto* ps = getComponent<ParticleSystem>()) ps->emitting = false;
}

}  // namespace ys
