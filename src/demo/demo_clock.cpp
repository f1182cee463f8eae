#include "demo/demo_clock.h"

namespace ys::demo {

YS_COMPONENT(DemoClock, t) {
  t.field("ringAfter", &DemoClock::ringAfter);
  t.field("tickEvery", &DemoClock::tickEvery);
  t.field("ticks", &DemoClock::ticks);
  t.field("nextScene", &DemoClock::nextScene);
  t.op("ring", &DemoClock::ring);
  t.op("loadNext", &DemoClock::loadNext);
}

void DemoClock::onStart() {
  log::info("{}: started at {:.2f} s", name(), Time::time());
  invoke("ring", ringAfter);
  startRoutine("tickRoutine", tickRoutine(ticks, tickEvery));
}

void DemoClock::ring() {
  ++rings;
  log::info("{}: ring {} at {:.2f} s", name(), rings, Time::time());
}

void DemoClock::loadNext() {
  if (nextScene.empty()) return;
  log::info("{}: loading '{}'", name(), nextScene);
  engine().loadScene(nextScene);
}

Routine DemoClock::tickRoutine(int count, float every) {
  for (int i = 1; i <= count; ++i) {
    co_await waitSeconds(every);
    log::info("{}: tick {} at {:.2f} s", name(), i, Time::time());
  }
  invoke("loadNext", 0.0f);
}

}  // namespace ys::demo
