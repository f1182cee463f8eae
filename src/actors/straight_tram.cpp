/*
 * Overwrites the local rotation each frame, so turns made elsewhere do not build up.
 */
#include "actors/straight_tram.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(StraightTram, t) {}

void StraightTram::onUpdate() { transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f}); }

}  // namespace ys
