#include "platform/core/thread_bridge.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"

namespace ys {

void ThreadBridge::post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(fn));
}

ThreadBridge::Ticket ThreadBridge::expect(double dueUnscaled) {
  std::lock_guard lock(mutex_);
  Ticket t{nextId_++};
  expected_[t.id] = Expected{dueUnscaled, false, {}};
  return t;
}

void ThreadBridge::deliver(Ticket t, std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    auto it = expected_.find(t.id);
    if (it == expected_.end()) return;  // cancelled
    it->second.ready = true;
    it->second.fn = std::move(fn);
  }
  readyCv_.notify_all();
}

void ThreadBridge::cancel(Ticket t) {
  std::lock_guard lock(mutex_);
  expected_.erase(t.id);
}

size_t ThreadBridge::pendingTickets() const {
  std::lock_guard lock(mutex_);
  return expected_.size();
}

void ThreadBridge::pump(double now) {
  std::vector<std::function<void()>> run;
  {
    std::unique_lock lock(mutex_);
    // Due promises in (due, id) order; a deterministic run waits for late workers.
    std::vector<std::pair<double, uint64_t>> due;
    for (auto& [id, e] : expected_)
      if (e.due <= now + 1e-9) due.emplace_back(e.due, id);
    std::sort(due.begin(), due.end());
    for (const auto& entry : due) {
      const uint64_t id = entry.second;  // a plain name: lambdas capture it
      auto it = expected_.find(id);
      if (it == expected_.end()) continue;
      if (!it->second.ready) {
        if (!deterministic_) continue;
        readyCv_.wait(lock, [&, key = id] {  // a copy: clang 14 cannot capture a binding
          auto f = expected_.find(key);
          return f == expected_.end() || f->second.ready;
        });
        it = expected_.find(id);
        if (it == expected_.end()) continue;
      }
      if (it->second.fn) run.push_back(std::move(it->second.fn));
      expected_.erase(it);
    }
    while (!posted_.empty()) {
      run.push_back(std::move(posted_.front()));
      posted_.pop_front();
    }
  }
  // A failing delivery is logged like any other failed step; the rest still arrive.
  for (auto& fn : run) {
    try {
      fn();
    } catch (const std::exception& e) {
      log::error("a result from another thread failed on delivery: {}", e.what());
    }
  }
}

}  // namespace ys
