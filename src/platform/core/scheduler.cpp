/*
 * Runs delayed component calls and coroutine routines from two time-ordered heaps, one per clock,
 * and a polled list. A timed wait puts a heap entry holding the routine's slot id, while other
 * waits put the id in the list. runDue drains the heaps first and then checks the list, and resume
 * files the routine again according to the wait it suspended on. Cancelling or stopping leaves
 * heap entries in place, and a stale epoch or slot id makes them do nothing when popped.
 */
#include "platform/core/scheduler.h"

#include <algorithm>
#include <functional>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

// A running routine: its coroutine, its owner and what it waits for.
struct RoutineState {
  SlotId id;
  // True only while the coroutine is executing inside resume; a frame must not be destroyed during
  // that time, so release and stopRoutines then only set stopRequested.
  bool running = false;
  bool stopRequested = false;
  Ref<Component> owner;
  std::string name;
  Routine::Handle handle;
  detail::WaitKind wait = detail::WaitKind::None;
  double waitSeconds = 0;
  uint64_t waitFrame = 0;
  std::function<bool()> cond;
  std::shared_ptr<AsyncOperation> op;
};

void detail::setWait(RoutineState* s, WaitKind kind, double seconds, std::function<bool()> cond,
                     std::shared_ptr<AsyncOperation> op) {
  s->wait = kind;
  s->waitSeconds = seconds;
  s->cond = std::move(cond);
  s->op = std::move(op);
}

// Rethrows the current exception to learn its type and reports it under the routine's name. The
// coroutine then reaches its final suspend point, so resume sees done() and releases it.
void Routine::promise_type::unhandled_exception() {
  Component* c = state ? state->owner.get() : nullptr;
  std::string op = state ? state->name : std::string("routine");
  try {
    throw;
  } catch (const std::exception& e) {
    Engine::reportFailure(c, op, e);
  } catch (...) {
    Engine::reportFailure(c, op, std::runtime_error("unknown failure"));
  }
}

namespace {
InvokeCount& countFor(std::vector<InvokeCount>& v, const OpInfo* op) {
  for (auto& ic : v)
    if (ic.op == op) return ic;
  v.push_back({op, 0, 0});
  return v.back();
}
}  // namespace

Scheduler::Scheduler(Engine& engine) : engine_(engine) {}

Scheduler::~Scheduler() {
  routines_.forEachUsed([](SlotId, std::unique_ptr<RoutineState>& s) {
    if (s && s->handle) s->handle.destroy();
  });
}

// ---- delayed calls

void Scheduler::scheduleCall(Component& c, const OpInfo& op, double seconds) {
  InvokeCount& ic = countFor(c.invokes_, &op);
  ++ic.pending;
  timers_.push(Entry{engine_.time() + std::max(0.0, seconds), seq_++, Ref<Component>(&c), &op, ic.epoch, {}, false});
}

// Raising the epoch voids queued entries without searching the heap. With two calls queued at
// epoch 0, a cancel gives epoch 1 and pending 0; a new call then makes pending 1, and the old
// entries are skipped on their mismatch without lowering that count.
void Scheduler::cancelCalls(Component& c, const OpInfo* op) {
  for (auto& ic : c.invokes_)
    if (!op || ic.op == op) {
      ++ic.epoch;
      ic.pending = 0;
    }
}

bool Scheduler::hasPendingCall(const Component& c, const OpInfo& op) const {
  for (auto& ic : c.invokes_)
    if (ic.op == &op) return ic.pending > 0;
  return false;
}

void Scheduler::runDue() {
  // Entries numbered from mark on were pushed during this pass. If seq_ is 10 here, a call that
  // reschedules itself with zero delay gets 10 or more and is set aside, where otherwise the loop
  // would keep popping it.
  const uint64_t mark = seq_;
  std::vector<Entry> later;
  size_t steps = 0;
  auto drain = [&](Queue& heap, double now) {
    while (!heap.empty() && heap.top().due <= now + Engine::kTimeEpsilon) {
      if (++steps > kMaxStepsPerFrame) {
        log::error("frame {} ran {} delayed calls and routine steps; the rest wait for the next frame",
                   engine_.frameCount(), kMaxStepsPerFrame);
        return;
      }
      // Copied before the pop because the call or step below may push onto this same heap.
      Entry e = heap.top();
      heap.pop();
      if (e.seq >= mark) {  // scheduled during this pass
        later.push_back(e);
        continue;
      }
      if (e.op) {
        Component* c = e.component.get();
        if (!c) continue;  // dropped with its component
        InvokeCount& ic = countFor(c->invokes_, e.op);
        if (ic.epoch != e.epoch) continue;  // cancelled
        // Lowered before the call, so an operation asking about itself doesn't count the run in
        // progress. ic must not be used after the call, which may grow the vector it points into.
        if (ic.pending > 0) --ic.pending;
        const OpInfo* op = e.op;
        Engine::guarded(c, op->name, [&] { op->call(*c, OpArg{}); });
      } else if (routines_.valid(e.routine)) {
        resume(e.routine);
      }
    }
  };
  drain(timers_, engine_.time());
  drain(unscaledTimers_, engine_.unscaledTime());
  for (auto& e : later) (e.unscaled ? unscaledTimers_ : timers_).push(e);

  // Routines that wait on a frame, a condition or an operation.
  if (polled_.empty()) return;
  // Swapped out because resumed routines append to polled_ while this loop runs.
  std::vector<SlotId> polled;
  polled.swap(polled_);
  for (SlotId id : polled) {
    // A routine earlier in the list may have stopped this one, in which case its id no longer
    // resolves.
    auto* slot = routines_.resolve(id);
    if (!slot) continue;
    RoutineState* s = slot->get();
    bool ready = false;
    switch (s->wait) {
      case detail::WaitKind::NextFrame:
        // A routine resumed by the drains above may already be in this list; its waitFrame equals
        // the current frame, so it stays until the next.
        ready = engine_.frameCount() > s->waitFrame;
        break;
      case detail::WaitKind::Async:
        ready = !s->op || s->op->isDone();
        break;
      case detail::WaitKind::Condition: {
        Component* owner = s->owner.get();
        bool ok = Engine::guarded(owner, s->name, [&] { ready = !s->cond || s->cond(); });
        if (!ok) {
          release(id);
          continue;
        }
        break;
      }
      default:
        ready = true;
    }
    if (ready)
      resume(id);
    else
      polled_.push_back(id);
  }
}

// ---- routines

void Scheduler::startRoutine(Component& c, std::string name, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  if (!c.gameObject().activeInHierarchy()) {
    log::error("{}: routine '{}' not started: the object is inactive", c.describe(), name);
    h.destroy();
    return;
  }
  SlotId id = routines_.acquire(nullptr);
  auto& slot = *routines_.resolve(id);
  if (!slot) slot = std::make_unique<RoutineState>();  // a released slot keeps its record for reuse
  RoutineState& s = *slot;
  s.id = id;
  s.running = false;
  s.stopRequested = false;
  s.owner = Ref<Component>(&c);
  s.name = std::move(name);
  s.handle = h;
  s.wait = detail::WaitKind::None;
  h.promise().state = &s;
  c.routineSlots_.push_back(id);
  resume(id);
}

void Scheduler::resume(SlotId id) {
  RoutineState* s = routines_.resolve(id)->get();
  s->wait = detail::WaitKind::None;
  s->running = true;
  s->handle.resume();
  s->running = false;
  // The step itself may have destroyed the owner, so the reference is checked again before queuing
  // another wait.
  if (s->handle.done() || s->stopRequested || !s->owner) {
    release(id);
    return;
  }
  switch (s->wait) {
    case detail::WaitKind::GameSeconds:
      timers_.push(Entry{engine_.time() + std::max(0.0, s->waitSeconds), seq_++, s->owner, nullptr, 0, id, false});
      break;
    case detail::WaitKind::UnscaledSeconds:
      unscaledTimers_.push(
          Entry{engine_.unscaledTime() + std::max(0.0, s->waitSeconds), seq_++, s->owner, nullptr, 0, id, true});
      break;
    default:
      s->waitFrame = engine_.frameCount();
      polled_.push_back(id);
  }
}

void Scheduler::release(SlotId id) {
  auto* slot = routines_.resolve(id);
  if (!slot) return;
  RoutineState& s = **slot;
  if (s.running) {  // stopped from inside itself: released when it suspends
    s.stopRequested = true;
    return;
  }
  routines_.release(id);
  // The handle is taken out and destroyed last, since destroying the frame runs its locals'
  // destructors; by then the id is invalid and the record is cleared.
  Routine::Handle h = std::exchange(s.handle, {});
  if (Component* c = s.owner.get()) std::erase(c->routineSlots_, id);
  s.owner.reset();
  s.cond = nullptr;
  s.op.reset();
  if (h) h.destroy();
}

void Scheduler::stopRoutines(Component& c, std::string_view name) {
  // A copy, because release erases ids from the component's own list.
  std::vector<SlotId> ids = c.routineSlots_;
  for (SlotId id : ids) {
    auto* slot = routines_.resolve(id);
    if (!slot || (!name.empty() && (*slot)->name != name)) continue;
    if ((*slot)->running) {
      (*slot)->stopRequested = true;
      continue;
    }
    release(id);
  }
}

bool Scheduler::isRoutineRunning(const Component& c, std::string_view name) const {
  for (SlotId id : c.routineSlots_) {
    const auto* slot = routines_.resolve(id);
    if (slot && !(*slot)->stopRequested && (name.empty() || (*slot)->name == name)) return true;
  }
  return false;
}

}  // namespace ys
