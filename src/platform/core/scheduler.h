#pragma once
// The scheduler: components' delayed calls (Component::invoke) and routines' waits, run in the
// frame's timer phase (engine.h, step 7). Calls and routine steps due by now run in due order,
// equal due times in the order they were scheduled; work scheduled during the pass waits for
// the next frame. Routines live in a SlotTable (handle.h), so a timer kept for a routine that
// has ended since finds nothing. Main thread only; the engine owns one (Engine::scheduler()).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace ys {

class Engine;
class Component;
struct OpInfo;

class Scheduler {
 public:
  explicit Scheduler(Engine& engine);
  ~Scheduler();  // routines still running are dropped without resuming
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // ---- delayed calls: `op` of `c` after `seconds` of game time; dropped with the component.
  void scheduleCall(Component& c, const OpInfo& op, double seconds);
  void cancelCalls(Component& c, const OpInfo* op);  // nullptr: all of the component's calls
  bool hasPendingCall(const Component& c, const OpInfo& op) const;
  size_t pendingCallCount() const { return timers_.size(); }

  // ---- routines: run at once up to their first wait.
  void startRoutine(Component& c, std::string name, Routine routine);
  void stopRoutines(Component& c, std::string_view name);  // empty name: all
  bool isRoutineRunning(const Component& c, std::string_view name) const;
  size_t runningRoutineCount() const { return routines_.usedCount(); }

  // Runs what is due by the engine's clocks: delayed calls and timed routine steps, then the
  // routines waiting on a frame, a condition or an operation.
  void runDue();

  // The run refuses to hang: a frame that runs more than this many delayed calls and routine
  // steps logs it at error level and leaves the rest for later frames.
  static constexpr size_t kMaxStepsPerFrame = 2'000'000;

 private:
  struct Entry {
    double due;
    uint64_t seq;
    Ref<Component> component;
    const OpInfo* op;  // delayed call, or nullptr for a routine step
    uint32_t epoch;    // delayed call: the component's cancel epoch for op at schedule time
    SlotId routine;    // routine step
    bool unscaled;
    bool operator>(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  using Queue = std::priority_queue<Entry, std::vector<Entry>, std::greater<>>;

  void resume(SlotId id);
  void release(SlotId id);

  Engine& engine_;
  Queue timers_, unscaledTimers_;
  uint64_t seq_ = 0;
  SlotTable<std::unique_ptr<RoutineState>> routines_;
  std::vector<SlotId> polled_;  // routines waiting on a frame, a condition or an operation
};

}  // namespace ys
