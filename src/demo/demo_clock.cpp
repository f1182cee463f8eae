/*
 * Starts two independent timelines in onStart: a delayed ring and a tick routine. The end of the
 * ticks leads through loadNext into the loading routine, and progress from each is reported
 * through show, which writes both the log and the label.
 */
#include "demo/demo_clock.h"

namespace ys::demo {

YS_COMPONENT(DemoClock, t) {
  t.field("ringAfter", &DemoClock::ringAfter);
  t.field("tickEvery", &DemoClock::tickEvery);
  t.field("ticks", &DemoClock::ticks);
  t.field("nextScene", &DemoClock::nextScene);
  t.field("label", &DemoClock::label);
  t.op("ring", &DemoClock::ring);
  t.op("loadNext", &DemoClock::loadNext);
}

void DemoClock::onStart() {
  show(fmt::format("{} started", name()));
  invoke("ring", ringAfter);
  // With the defaults the ticks come about 0.5, 1.0 and 1.5 s after the start, so the ring at 1.2
  // s falls between the second and the third.
  startRoutine("tickRoutine", tickRoutine(ticks, tickEvery));
}

void DemoClock::ring() {
  ++rings;
  show(fmt::format("ring {} at {:.2f} s", rings, Time::time()));
}

void DemoClock::loadNext() {
  // An empty name ends the demo after the ticks.
  if (nextScene.empty()) return;
  startRoutine("loadRoutine", loadRoutine(nextScene));
}

Routine DemoClock::tickRoutine(int count, float every) {
  for (int i = 1; i <= count; ++i) {
    co_await waitSeconds(every);
    show(fmt::format("tick {} at {:.2f} s", i, Time::time()));
  }
  invoke("loadNext", 0.0f);
}

// The name is taken by value so that the coroutine holds its own copy while it is suspended.
Routine DemoClock::loadRoutine(std::string scene) {
  auto load = engine().loadSceneAsync(scene);
  // Holding activation back leaves time to show the ready text for half a second before the new
  // scene takes over.
  load->allowSceneActivation = false;
  float shown = -1.0f;
  while (load->progress() < 0.9f && !load->isDone()) {
    // Starting from -1 makes the first pass report at once; after that a report needs a rise of at
    // least 0.3.
    if (load->progress() - shown >= 0.3f) {
      shown = load->progress();
      show(fmt::format("loading {} {:.0f}%", scene, shown * 100.0f));
    }
    co_await nextFrame();
  }
  show(fmt::format("{} ready", scene));
  co_await waitSeconds(0.5f);
  load->allowSceneActivation = true;
}

void DemoClock::show(const std::string& s) {
  log::info("{}: {}", name(), s);
  label->setText(s);
}

}  // namespace ys::demo
