#include "frontend/turntable.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(Turntable, t) { t.field("degreesPerSecond", &Turntable::degreesPerSecond); }

// Scaling by frame time keeps the rate even: at 20 degrees per second a full turn takes 18 s.
void Turntable::onUpdate() { transform().rotate({0.0f, degreesPerSecond * Time::deltaTime(), 0.0f}, true); }

}  // namespace ys
