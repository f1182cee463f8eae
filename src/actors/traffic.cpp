/*
 * Entering the sensor records the object and disables the movers; leaving it only schedules
 * resumeMove, which checks the tags again before enabling them.
 */
#include "actors/traffic.h"

#include "platform/core/reflection.h"
#include "platform/motion/constant_mover.h"

namespace ys {

YS_COMPONENT(Traffic, t) {
  t.field("otherObj", &Traffic::otherObj);
  t.op("resumeMove", &Traffic::resumeMove);
}

namespace {
bool halts(const SceneObject& o) { return o.compareTag("Player") || o.compareTag("Enemy"); }
}  // namespace

void Traffic::onTriggerEnter(const Contact& other) {
  SceneObject& o = *other.object;
  log::info("Traffic Other: {}", o.tag());
  if (compareTag("Enemy") && halts(o)) {
    otherObj = &o;
    setMovers(false);
  }
}

// The leaving object is ignored: the recorded otherObj decides in resumeMove whether the movers
// run.
void Traffic::onTriggerExit(const Contact&) { invoke("resumeMove", 6.0f); }

void Traffic::resumeMove() {
  if (compareTag("Enemy") && otherObj && halts(*otherObj)) setMovers(true);
}

void Traffic::setMovers(bool on) {
  // The same call serves halting and resuming, so both reach the same set of movers.
  for (ConstantMover* m : gameObject().getComponentsInChildren<ConstantMover>()) m->setEnabled(on);
}

}  // namespace ys
