#pragma once
// Routines: C++20 coroutines that a component starts and that resume across frames.
//
//   Routine Timer::labelRoutine() {
//     while (!stop) {
//       text->setText(label());
//       co_await waitSeconds(0.2f);
//     }
//   }
//   ... startRoutine("labelRoutine", labelRoutine());
//
// A routine waits for seconds of game time (standing still at time scale 0), unscaled seconds,
// the next frame, a condition, or an asynchronous operation (a background scene load, a
// download). It ends when its object is hidden or destroyed. A failure inside it (an empty
// reference) is logged at error level and ends that routine only.
//
// Write routines as member functions or free functions taking parameters by value; bind an
// awaitable to a named local before co_await when it is built from temporaries.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace ys {

// Anything a routine can wait for that finishes on its own: polled once per frame.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

struct RoutineState;  // engine-side record of a running routine

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
// What the running routine waits for; set by the awaitables, read by the engine.
enum class WaitKind { None, GameSeconds, UnscaledSeconds, NextFrame, Condition, Async };
void setWait(RoutineState* s, WaitKind kind, double seconds, std::function<bool()> cond,
             std::shared_ptr<AsyncOperation> op);

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0.0;
  std::function<bool()> cond;
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { setWait(h.promise().state, kind, seconds, cond, op); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (scaled; nothing passes at time scale 0).
inline detail::WaitAwaiter waitSeconds(float s) { return {detail::WaitKind::GameSeconds, s, {}, {}}; }
// Waits this many seconds of unscaled time.
inline detail::WaitAwaiter waitUnscaledSeconds(float s) { return {detail::WaitKind::UnscaledSeconds, s, {}, {}}; }
// Resumes in the routines phase of the next frame.
inline detail::WaitAwaiter nextFrame() { return {detail::WaitKind::NextFrame, 0.0, {}, {}}; }
// Checks the condition once per frame and resumes in the first frame where it holds.
inline detail::WaitAwaiter waitUntil(std::function<bool()> cond) {
  return {detail::WaitKind::Condition, 0.0, std::move(cond), {}};
}
// Resumes in the first frame where the operation is done.
inline detail::WaitAwaiter waitFor(std::shared_ptr<AsyncOperation> op) {
  return {detail::WaitKind::Async, 0.0, {}, std::move(op)};
}

}  // namespace ys
