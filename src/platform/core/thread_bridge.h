#pragma once
// How work on other threads reaches the game: only at frame boundaries, on the main thread.
//
// post(): from any thread, runs at the next frame boundary (as soon as seen).
// expect()/deliver(): a result promised for an unscaled due time. In a deterministic (headless)
// run it is delivered at the first frame whose unscaled time has reached the due time, and that
// frame waits for the worker if it is late; so the same seed and script give the same run
// however fast the threads are. In a windowed run it is delivered at the first frame boundary
// after it is both due and ready.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace ys {

class ThreadBridge {
 public:
  struct Ticket {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
  };

  explicit ThreadBridge(bool deterministic = true) : deterministic_(deterministic) {}
  void setDeterministic(bool d) { deterministic_ = d; }
  bool deterministic() const { return deterministic_; }

  void post(std::function<void()> fn);
  // Main thread: promises a delivery due at `dueUnscaled`.
  Ticket expect(double dueUnscaled);
  // Any thread: fulfils a ticket; fn (may be empty) runs on the main thread when delivered.
  void deliver(Ticket t, std::function<void()> fn = {});
  // Main thread: drops a promise (its delivery, if it comes, is ignored).
  void cancel(Ticket t);
  // Main thread, at a frame boundary: runs what is due.
  void pump(double unscaledNow);
  size_t pendingTickets() const;

 private:
  struct Expected {
    double due;
    bool ready = false;
    std::function<void()> fn;
  };
  bool deterministic_;
  mutable std::mutex mutex_;
  std::condition_variable readyCv_;
  std::deque<std::function<void()>> posted_;
  std::map<uint64_t, Expected> expected_;
  uint64_t nextId_ = 1;
};

}  // namespace ys
