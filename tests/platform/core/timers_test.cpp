/*
 * Checks work that the engine runs later for a component: named delayed calls, coroutine routines
 * and answers delivered from other threads. The tests step the engine in frames of 1/60 s and
 * compare a shared journal, where each probe writes under its own label. Most of them run one
 * frame first, so that a new probe's start-up is over, and clear the journal just before the part
 * they check. Waits are measured on game time, so a time scale of zero holds them back while
 * frames go on.
 */
#include <gtest/gtest.h>

#include "platform/core/core_fixture.h"

namespace ys::test {
namespace {

class Timers : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  // The label prefixes the probe's journal entries, as in "a:ring", so tests with several probes
  // can tell them apart.
  Probe& probe(const char* name = "p") {
    auto& p = engine.createObject(name).addComponent<Probe>();
    p.label = name;
    return p;
  }
  Engine engine;
};

TEST_F(Timers, ADelayedCallRunsOnceInALaterFrameEvenWhenHidden) {
  Probe& p = probe();
  runFrames(engine, 1);
  // One frame has run, so the clock stands at 1/60 s. A delay of 1.2 s is 72 frames, which puts
  // the ring at 73/60 s.
  p.invoke("ring", 1.2f);
  EXPECT_TRUE(p.isInvoking("ring"));
  // Hiding the object does not drop its delayed calls, unlike its routines, which end when it is
  // hidden.
  p.gameObject().setActive(false);
  runFrames(engine, 71);  // 1.1833 s after scheduling
  EXPECT_EQ(p.rings, 0);
  runFrames(engine, 1);  // 1.2 s
  EXPECT_EQ(p.rings, 1);
  EXPECT_NEAR(p.lastRingTime, 73.0 / 60.0, 1e-6);
  EXPECT_FALSE(p.isInvoking("ring"));
  runFrames(engine, 200);
  EXPECT_EQ(p.rings, 1);
}

TEST_F(Timers, ACallDueNowWaitsForTheNextFrame) {
  Probe& p = probe();
  runFrames(engine, 1);
  p.invoke("ring", 0.0f);
  EXPECT_EQ(p.rings, 0) << "never runs inside invoke";
  runFrames(engine, 1);
  EXPECT_EQ(p.rings, 1);
}

TEST_F(Timers, TimeScaleZeroHoldsDelayedCallsAndGameTime) {
  Probe& p = probe();
  runFrames(engine, 1);
  p.invoke("ring", 0.5f);
  engine.setTimeScale(0.0f);
  double before = engine.time();
  // These 600 frames are 10 s on the unscaled clock, twenty times the delay, and none of it counts
  // toward the call.
  runFrames(engine, 600);
  EXPECT_EQ(p.rings, 0);
  EXPECT_EQ(engine.time(), before);
  EXPECT_EQ(engine.deltaTime(), 0.0f);
  EXPECT_GT(engine.unscaledTime(), 10.0) << "the unscaled clock goes on";
  engine.setTimeScale(1.0f);
  runSeconds(engine, 0.5);
  EXPECT_EQ(p.rings, 1);
}

TEST_F(Timers, EqualDueTimesRunInScheduleOrderAndDestroyDropsCalls) {
  Probe& a = probe("a");
  Probe& b = probe("b");
  Probe& gone = probe("gone");
  runFrames(engine, 1);
  // The four calls fall due together. They are scheduled as b, a, gone, b, so a run sorted by
  // object or by name would give another order.
  b.invoke("ring", 0.5f);
  a.invoke("ring", 0.5f);
  gone.invoke("ring", 0.5f);
  b.invoke("other", 0.5f);
  engine.destroy(gone.gameObject());
  // The journal is cleared after destroy(), yet the disable and destroy entries still appear
  // below: the object is taken down in the next frame, not inside the call.
  journal().clear();
  runSeconds(engine, 0.6);
  EXPECT_EQ(journal(), (std::vector<std::string>{"gone:disable", "gone:destroy", "b:ring", "a:ring", "b:other"}));
}

TEST_F(Timers, CancelDropsPendingCallsOfThatName) {
  Probe& p = probe();
  runFrames(engine, 1);
  p.invoke("ring", 0.2f);
  p.invoke("ring", 0.4f);
  p.invoke("other", 0.3f);
  p.cancelInvoke("ring");
  EXPECT_FALSE(p.isInvoking("ring"));
  EXPECT_TRUE(p.isInvoking("other"));
  // Cancelling touches only calls already pending, so this later one survives. It is due at 0.5 s,
  // after "other" at 0.3 s.
  p.invoke("ring", 0.5f);
  journal().clear();
  runSeconds(engine, 1.0);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:other", "p:ring"}));
}

TEST_F(Timers, UnknownOrArgumentTakingOperationIsAnErrorNamingComponentAndObject) {
  LogCapture logs;
  Probe& p = probe("clock");
  // The name matches no operation, while "setLabel" below exists but needs an argument that invoke
  // has no way to pass. Both are refused at once and leave nothing in the queue.
  p.invoke("rnig", 1.0f);
  p.invoke("setLabel", 1.0f);
  EXPECT_TRUE(logs.hasError("Probe on 'clock': invoke of unknown operation 'rnig'"));
  EXPECT_TRUE(logs.hasError("'setLabel', which takes a string argument"));
  EXPECT_EQ(engine.pendingCallCount(), 0u);
}

// A routine that counts its steps into the probe's journal.
Routine counter(Probe* p, int n, float every) {
  for (int i = 1; i <= n; ++i) {
    // The wait comes before the note, so nothing is written until the first interval has passed.
    // With n = 3 and 0.2 s the steps fall at 0.2, 0.4 and 0.6 s, and "done" follows the last step
    // with no further wait.
    co_await waitSeconds(every);
    p->note("step " + std::to_string(i));
  }
  p->note("done");
}

Routine touchesEmpty(Ref<SceneObject> target, Probe* p) {
  p->note("before");
  co_await nextFrame();
  target->setActive(false);  // empty: ends the routine here
  p->note("after");
}

Routine hidesItself(Probe* p) {
  p->note("hiding");
  // The routine is still executing when hiding its object ends it. A coroutine may be destroyed
  // only while suspended, so its frame has to last until the co_await below.
  p->gameObject().setActive(false);
  co_await nextFrame();
  p->note("still running");
}

// Nothing is signalled when the flag changes; the waiting routine finds out by asking isDone() in
// a later frame.
class Gate : public AsyncOperation {
 public:
  bool open = false;
  bool isDone() const override { return open; }
};

// The gate is taken by value, so the coroutine's frame holds its own share for as long as it
// waits. A reference parameter would not keep it alive.
Routine waitsForGate(std::shared_ptr<Gate> gate, Probe* p) {
  auto wait = waitFor(gate);
  co_await wait;
  p->note("gate open");
}

TEST_F(Timers, RoutinesWaitOnGameTimeAndStandStillWhilePaused) {
  Probe& p = probe();
  runFrames(engine, 1);
  journal().clear();
  p.startRoutine("counter", counter(&p, 3, 0.2f));
  EXPECT_TRUE(p.isRoutineRunning("counter"));
  runSeconds(engine, 0.2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:step 1"}));
  engine.setTimeScale(0.0f);
  // Five seconds of frames with game time at a standstill. The 0.2 s wait for step 2 starts
  // counting again where it left off.
  runSeconds(engine, 5.0);
  EXPECT_EQ(journal().size(), 1u);
  engine.setTimeScale(1.0f);
  runSeconds(engine, 0.4);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:step 1", "p:step 2", "p:step 3", "p:done"}));
  EXPECT_FALSE(p.isRoutineRunning("counter"));
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(Timers, RoutinesEndWhenTheirObjectIsHiddenOrStopped) {
  Probe& p = probe();
  Probe& q = probe("q");
  runFrames(engine, 1);
  journal().clear();
  // Left alone, each counter would take 0.5 s and write six entries. Both are ended after their
  // first step, one by hiding the object and one by name.
  p.startRoutine("counter", counter(&p, 5, 0.1f));
  q.startRoutine("counter", counter(&q, 5, 0.1f));
  runSeconds(engine, 0.1);
  p.gameObject().setActive(false);
  q.stopRoutine("counter");
  runSeconds(engine, 1.0);
  // Only p has a disable entry, because stopping a routine by name leaves q's object active.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:step 1", "q:step 1", "p:disable"}));
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
  p.gameObject().setActive(true);
  runSeconds(engine, 1.0);
  // Showing the object adds one entry to the three above; a resumed counter would have added more
  // within this second.
  EXPECT_EQ(journal().size(), 4u) << "showing the object again does not resume it";
}

TEST_F(Timers, ARoutineThatHidesItsOwnObjectEndsSafely) {
  Probe& p = probe();
  runFrames(engine, 1);
  journal().clear();
  p.startRoutine("hide", hidesItself(&p));
  runFrames(engine, 3);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:hiding", "p:disable"}));
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(Timers, AnEmptyReferenceEndsOnlyThatRoutineAndIsLogged) {
  LogCapture logs;
  Probe& p = probe("worker");
  runFrames(engine, 1);
  journal().clear();
  p.startRoutine("touchesEmpty", touchesEmpty(Ref<SceneObject>(), &p));
  // A second routine on the same component shows that the failure of the first does not spread to
  // its neighbours.
  p.startRoutine("counter", counter(&p, 1, 0.1f));
  runSeconds(engine, 0.2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"worker:before", "worker:step 1", "worker:done"}));
  EXPECT_TRUE(logs.hasError("Probe on 'worker': touchesEmpty stopped: empty reference to SceneObject"));
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(Timers, ARoutineWaitsForAnAsynchronousOperation) {
  Probe& p = probe();
  runFrames(engine, 1);
  journal().clear();
  auto gate = std::make_shared<Gate>();
  p.startRoutine("gate", waitsForGate(gate, &p));
  runFrames(engine, 10);
  EXPECT_TRUE(journal().empty());
  gate->open = true;
  runFrames(engine, 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:gate open"}));
}

TEST_F(Timers, AFailingOperationIsLoggedAndTheFrameGoesOn) {
  LogCapture logs;
  SceneObject& o = engine.createObject("gpm");
  auto& w = o.addComponent<Wired>();
  SceneObject& other = engine.createObject("other");
  auto& p = other.addComponent<Probe>();
  runFrames(engine, 1);
  // The operation stops partway: callOperation() reports false and logs the error instead of
  // letting it out, but what was done before stays done.
  EXPECT_FALSE(callOperation(w, "useTarget"));
  EXPECT_EQ(w.steps, 1) << "the steps before the empty reference keep their effect";
  EXPECT_TRUE(logs.hasError("Wired on 'gpm': useTarget stopped: empty reference to SceneObject"));
  runFrames(engine, 1);
  // One update for each of the two frames run since the probe was made.
  EXPECT_EQ(p.updates, 2) << "the rest of the frame went on";
}

}  // namespace
}  // namespace ys::test

#include <thread>

namespace ys::test {
namespace {

TEST(ThreadBridge, DeterministicDeliveryWaitsForLateWorkersAndKeepsDueOrder) {
  Engine engine;
  std::vector<int> order;
  // Both answers are announced with their due times before either worker starts, so the engine
  // knows what to wait for. The later one is asked for first, to show that due time decides the
  // order.
  auto late = engine.bridge().expect(0.1);
  auto early = engine.bridge().expect(0.05);
  std::thread slow([&] {
    // The frames below take far less real time than this sleep, so the sixth frame normally
    // reaches 0.1 s of game time before the answer is there and has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.bridge().deliver(late, [&] { order.push_back(2); });
  });
  std::thread fast([&] { engine.bridge().deliver(early, [&] { order.push_back(1); }); });
  fast.join();
  runFrames(engine, 3);  // 0.05 s: only the early one is due
  EXPECT_EQ(order, (std::vector<int>{1}));
  runFrames(engine, 3);  // 0.1 s: this frame waits for the slow worker
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // The worker captures locals by reference, so it must be joined before they go out of scope.
  slow.join();
  LogCapture logs;
  auto bad = engine.bridge().expect(0.0);
  // The exception is thrown from the delivered callback, and the frame must turn it into a log
  // entry rather than let it escape.
  engine.bridge().deliver(bad, [] { throw std::runtime_error("malformed answer"); });
  runFrames(engine, 1);
  EXPECT_TRUE(logs.hasError("failed on delivery: malformed answer"));
}

}  // namespace
}  // namespace ys::test
