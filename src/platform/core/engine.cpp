#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"

namespace ys {

namespace {
Engine* g_current = nullptr;
// Due times are sums of frame deltas and float seconds (1.2f is 1.2000000477); allow for that
// rounding so that a call due at 1.2 s runs in the frame whose clock reads 1.2 s.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

struct RoutineState {
  uint32_t slot = 0;
  uint32_t generation = 1;
  bool alive = false;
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

// ---- Random

float Random::value() { return static_cast<float>((rng_() >> 40) * (1.0 / 16777216.0)); }
float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }
int Random::range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
  return static_cast<int>(lo + static_cast<int64_t>(rng_() % span));
}

// ---- Engine

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), random_(options_.seed), bridge_(options_.deterministic) {
  g_current = this;
  transcript_.setClock([this] { return std::make_pair(unscaledTime_, frameCount_); });
  std::ifstream list(options_.contentDir / "scenes.json");
  if (list) {
    try {
      Json j = Json::parse(list);
      for (auto& n : j.at("scenes")) sceneList_.push_back(n.get<std::string>());
    } catch (const std::exception& e) {
      log::error("{}: scene list unreadable: {}", (options_.contentDir / "scenes.json").string(), e.what());
    }
  }
}

Engine::~Engine() {
  for (auto& w : workers_)
    if (w.joinable()) w.join();
  // Objects go first, while every list they leave still exists.
  while (!roots_.empty()) roots_.pop_back();
  for (auto& r : routines_)
    if (r && r->alive && r->handle) r->handle.destroy();
  routines_.clear();
  systems_.clear();
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
bool Engine::hasCurrent() { return g_current != nullptr; }

void Engine::reportFailure(const Component* c, std::string_view op, const std::exception& e) {
  if (c)
    log::error("{} on '{}': {} stopped: {}", c->typeName(), c->gameObject().path(), op, e.what());
  else
    log::error("{} stopped: {}", op, e.what());
}

void Engine::setTimeScale(float s) { timeScale_ = std::max(0.0f, s); }

void Engine::frame(double unscaledDelta) {
  unscaledDelta_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  delta_ = unscaledDelta * timeScale_;
  time_ += delta_;
  ++frameCount_;

  bridge_.pump(unscaledTime_);
  applySceneLoad();
  runStarts();
  fixedAccumulator_ += delta_;
  int steps = 0;
  while (fixedAccumulator_ + kTimeEpsilon >= kFixedDelta && steps < 8) {
    fixedAccumulator_ -= kFixedDelta;
    ++steps;
    eachSystem([](EngineSystem& s) { s.fixedStep(kFixedDelta); });
  }
  if (steps == 8) fixedAccumulator_ = std::min(fixedAccumulator_, kFixedDelta);
  eachSystem([](EngineSystem& s) { s.input(); });
  runUpdates(updaters_, false);
  runTimers();
  runUpdates(lateUpdaters_, true);
  eachSystem([](EngineSystem& s) { s.animate(); });
  eachSystem([](EngineSystem& s) { s.render(); });
  flushDestroyed();
}

void Engine::quit(const std::function<void()>& beforeQuitLine) {
  if (quitDone_) return;
  quitDone_ = true;
  std::vector<Component*> live;
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    for (auto& c : o.components())
      if (c->live_) live.push_back(c.get());
    for (size_t i = 0; i < o.transform().childCount(); ++i) walk(o.transform().child(i));
  };
  for (auto& r : roots_) walk(*r);
  for (Component* c : live) {
    Ref<Component> ref(c);
    if (ref) guarded(c, "onApplicationQuit", [&] { c->onApplicationQuit(); });
  }
  eachSystem([](EngineSystem& s) { s.onQuit(); });
  if (beforeQuitLine) beforeQuitLine();
  transcript_.record("quit");
  log::flush();
}

// ---- objects

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *o;
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(o));
    ref.updateActiveInHierarchy(parent->activeInHierarchy_);
  } else {
    roots_.push_back(std::move(o));
    ref.updateActiveInHierarchy(true);
  }
  return ref;
}

void Engine::destroy(SceneObject& object) {
  if (object.destroying_) return;
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    o.destroying_ = true;
    for (auto& ch : o.children_) mark(*ch);
  };
  mark(object);
  destroyQueue_.emplace_back(&object);
}

void Engine::destroy(Component& component) { destroyComponentQueue_.emplace_back(&component); }

void Engine::keepAcrossLoads(SceneObject& root) {
  if (root.parent_) {
    log::error("'{}' is not a root object and cannot survive scene loads", root.path());
    return;
  }
  root.survivesLoads_ = true;
}

void Engine::runDestroyHooks(SceneObject& x) {
  // Disable, then destroy; children before parents.
  x.destroying_ = true;
  for (size_t i = 0; i < x.children_.size(); ++i) runDestroyHooks(*x.children_[i]);
  bool wasActive = x.activeInHierarchy_;
  x.activeInHierarchy_ = false;
  if (wasActive)
    for (size_t i = 0; i < x.components_.size(); ++i) refreshComponent(*x.components_[i]);
  for (size_t i = 0; i < x.components_.size(); ++i) {
    Component* c = x.components_[i].get();
    if (c->created_) guarded(c, "onDestroy", [&] { c->onDestroy(); });
  }
}

void Engine::destroyNow(SceneObject& o) {
  runDestroyHooks(o);
  auto& v = o.parent_ ? o.parent_->children_ : roots_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == &o; });
  if (it != v.end()) {
    std::unique_ptr<SceneObject> owned = std::move(*it);
    v.erase(it);
  }
}

void Engine::flushDestroyed() {
  for (size_t round = 0; round < 16 && (!destroyQueue_.empty() || !destroyComponentQueue_.empty()); ++round) {
    auto comps = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      SceneObject& o = c->gameObject();
      bool wasLive = c->live_;
      c->enabled_ = false;
      if (wasLive) refreshComponent(*c);
      if (c->created_) guarded(c, "onDestroy", [&] { c->onDestroy(); });
      auto& v = o.components_;
      auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == c; });
      if (it != v.end()) {
        std::unique_ptr<Component> owned = std::move(*it);
        v.erase(it);
      }
    }
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : objs)
      if (SceneObject* o = r.get()) destroyNow(*o);
  }
}

SceneObject* Engine::find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name() != head || r->isDestroying()) continue;
    if (slash == std::string_view::npos) return r.get();
    if (SceneObject* f = r->transform().find(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
    if (!o.activeInHierarchy() || o.isDestroying()) return false;
    if (o.tag() == tag) {
      found = &o;
      return true;
    }
    for (auto& ch : o.children_)
      if (walk(*ch)) return true;
    return false;
  };
  for (auto& r : roots_)
    if (walk(*r)) break;
  return found;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    if (!o.activeInHierarchy() || o.isDestroying()) return;
    if (o.tag() == tag) out.push_back(&o);
    for (auto& ch : o.children_) walk(*ch);
  };
  for (auto& r : roots_) walk(*r);
  return out;
}

Component* Engine::findComponentByTypeName(std::string_view typeName) const {
  std::function<Component*(SceneObject&)> walk = [&](SceneObject& o) -> Component* {
    if (!o.activeInHierarchy() || o.isDestroying()) return nullptr;
    if (Component* c = o.componentOfType(typeName)) return c;
    for (auto& ch : o.children_)
      if (Component* c = walk(*ch)) return c;
    return nullptr;
  };
  for (auto& r : roots_)
    if (Component* c = walk(*r)) return c;
  return nullptr;
}

// ---- component life

void Engine::refreshComponent(Component& c) {
  SceneObject& o = *c.owner_;
  if (o.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    guarded(&c, "onCreate", [&] { c.onCreate(); });
  }
  bool shouldLive = o.activeInHierarchy_ && c.enabled_ && !o.destroying_;
  if (shouldLive && !c.live_) {
    c.live_ = true;
    if (c.hookMask_ & kHookUpdate) updaters_.add(c);
    if (c.hookMask_ & kHookLateUpdate) lateUpdaters_.add(c);
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      startQueue_.emplace_back(&c);
    }
    guarded(&c, "onEnable", [&] { c.onEnable(); });
  } else if (!shouldLive && c.live_) {
    c.live_ = false;
    updaters_.remove(c);
    lateUpdaters_.remove(c);
    // Routines end when their object is hidden; disabling only the component keeps them.
    if (!o.activeInHierarchy_) stopRoutines(c, {});
    guarded(&c, "onDisable", [&] { c.onDisable(); });
  }
}

void Engine::forgetComponent(Component& c) {
  updaters_.remove(c);
  lateUpdaters_.remove(c);
  stopRoutines(c, {});
  c.live_ = false;
}

void Engine::runStarts() {
  for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
    std::vector<Ref<Component>> batch;
    batch.swap(startQueue_);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c) continue;  // destroyed before it started
      c->startQueued_ = false;
      if (c->started_) continue;
      if (!c->live_) continue;  // starts when it next becomes active
      c->started_ = true;
      guarded(c, "onStart", [&] { c->onStart(); });
    }
  }
}

void Engine::runUpdates(ComponentList<Component>& list, bool late) {
  // Components added during the pass wait for the next frame.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->started_) continue;
    if (late)
      guarded(c, "onLateUpdate", [c] { c->onLateUpdate(); });
    else
      guarded(c, "onUpdate", [c] { c->onUpdate(); });
  }
  list.compact();
}

// ---- delayed calls

namespace {
InvokeCount& countFor(std::vector<InvokeCount>& v, const OpInfo* op) {
  for (auto& ic : v)
    if (ic.op == op) return ic;
  v.push_back({op, 0, 0});
  return v.back();
}
}  // namespace

void Engine::scheduleCall(Component& c, const OpInfo& op, double seconds) {
  InvokeCount& ic = countFor(c.invokes_, &op);
  ++ic.pending;
  timers_.push(TimerEntry{time_ + std::max(0.0, seconds), timerSeq_++, Ref<Component>(&c), &op, ic.epoch, 0, 0, false});
}

void Engine::cancelCalls(Component& c, const OpInfo* op) {
  for (auto& ic : c.invokes_)
    if (!op || ic.op == op) {
      ++ic.epoch;
      ic.pending = 0;
    }
}

bool Engine::hasPendingCall(const Component& c, const OpInfo& op) const {
  for (auto& ic : c.invokes_)
    if (ic.op == &op) return ic.pending > 0;
  return false;
}

void Engine::runTimers() {
  const uint64_t mark = timerSeq_;
  std::vector<TimerEntry> later;
  size_t steps = 0;
  auto drain = [&](auto& heap, double now) {
    while (!heap.empty() && heap.top().due <= now + kTimeEpsilon) {
      if (++steps > kMaxTimerStepsPerFrame) {
        log::error("frame {} ran {} delayed calls and routine steps; the rest wait for the next frame", frameCount_,
                   kMaxTimerStepsPerFrame);
        return;
      }
      TimerEntry e = heap.top();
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
        if (ic.pending > 0) --ic.pending;
        const OpInfo* op = e.op;
        guarded(c, op->name, [&] { op->call(*c, OpArg{}); });
      } else {
        if (e.routine < routines_.size() && routines_[e.routine] && routines_[e.routine]->alive &&
            routines_[e.routine]->generation == e.routineGen)
          runRoutine(e.routine);
      }
    }
  };
  drain(timers_, time_);
  drain(unscaledTimers_, unscaledTime_);
  for (auto& e : later) (e.unscaled ? unscaledTimers_ : timers_).push(e);

  // Routines that wait on a frame, a condition or an operation.
  if (!pollRoutines_.empty()) {
    std::vector<uint32_t> polled;
    polled.swap(pollRoutines_);
    for (uint32_t slot : polled) {
      RoutineState* s = slot < routines_.size() ? routines_[slot].get() : nullptr;
      if (!s || !s->alive) continue;
      bool ready = false;
      switch (s->wait) {
        case detail::WaitKind::NextFrame:
          ready = frameCount_ > s->waitFrame;
          break;
        case detail::WaitKind::Async:
          ready = !s->op || s->op->isDone();
          break;
        case detail::WaitKind::Condition: {
          Component* owner = s->owner.get();
          bool ok = guarded(owner, s->name, [&] { ready = !s->cond || s->cond(); });
          if (!ok) {
            freeRoutine(slot);
            continue;
          }
          break;
        }
        default:
          ready = true;
      }
      if (ready)
        runRoutine(slot);
      else
        pollRoutines_.push_back(slot);
    }
  }
}

// ---- routines

void Engine::startRoutine(Component& c, std::string name, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  if (!c.owner_ || !c.owner_->activeInHierarchy()) {
    log::error("{}: routine '{}' not started: the object is inactive", c.describe(), name);
    h.destroy();
    return;
  }
  uint32_t slot;
  if (!freeRoutines_.empty()) {
    slot = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    slot = static_cast<uint32_t>(routines_.size());
    routines_.push_back(std::make_unique<RoutineState>());
  }
  RoutineState& s = *routines_[slot];
  s.slot = slot;
  s.alive = true;
  s.running = false;
  s.stopRequested = false;
  s.owner = Ref<Component>(&c);
  s.name = std::move(name);
  s.handle = h;
  s.wait = detail::WaitKind::None;
  h.promise().state = &s;
  c.routineSlots_.push_back(slot);
  runRoutine(slot);
}

void Engine::runRoutine(uint32_t slot) {
  RoutineState* s = routines_[slot].get();
  s->wait = detail::WaitKind::None;
  s->running = true;
  s->handle.resume();
  s = routines_[slot].get();
  s->running = false;
  if (s->handle.done() || s->stopRequested || !s->owner) {
    freeRoutine(slot);
    return;
  }
  switch (s->wait) {
    case detail::WaitKind::GameSeconds:
      timers_.push(TimerEntry{time_ + std::max(0.0, s->waitSeconds), timerSeq_++, s->owner, nullptr, 0, slot,
                              s->generation, false});
      break;
    case detail::WaitKind::UnscaledSeconds:
      unscaledTimers_.push(TimerEntry{unscaledTime_ + std::max(0.0, s->waitSeconds), timerSeq_++, s->owner, nullptr, 0,
                                      slot, s->generation, true});
      break;
    default:
      s->waitFrame = frameCount_;
      pollRoutines_.push_back(slot);
  }
}

void Engine::freeRoutine(uint32_t slot) {
  RoutineState& s = *routines_[slot];
  if (!s.alive) return;
  if (s.running) {  // stopped from inside itself: freed when it suspends
    s.stopRequested = true;
    return;
  }
  s.alive = false;
  ++s.generation;
  Routine::Handle h = std::exchange(s.handle, {});
  if (Component* c = s.owner.get()) {
    auto& v = c->routineSlots_;
    v.erase(std::remove(v.begin(), v.end(), slot), v.end());
  }
  s.owner.reset();
  s.cond = nullptr;
  s.op.reset();
  freeRoutines_.push_back(slot);
  if (h) h.destroy();
}

void Engine::stopRoutines(Component& c, std::string_view name) {
  std::vector<uint32_t> slots = c.routineSlots_;
  for (uint32_t slot : slots) {
    RoutineState& s = *routines_[slot];
    if (!s.alive || (!name.empty() && s.name != name)) continue;
    if (s.running) {
      s.stopRequested = true;
      continue;
    }
    freeRoutine(slot);
  }
}

bool Engine::isRoutineRunning(const Component& c, std::string_view name) const {
  for (uint32_t slot : c.routineSlots_) {
    const RoutineState& s = *routines_[slot];
    if (s.alive && !s.stopRequested && (name.empty() || s.name == name)) return true;
  }
  return false;
}

size_t Engine::runningRoutineCount() const {
  size_t n = 0;
  for (auto& r : routines_)
    if (r && r->alive) ++n;
  return n;
}

// ---- scenes

void Engine::setSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }

std::filesystem::path Engine::scenePath(std::string_view name) const {
  return options_.contentDir / "scenes" / (std::string(name) + ".json");
}

int Engine::activeSceneIndex() const {
  for (size_t i = 0; i < sceneList_.size(); ++i)
    if (sceneList_[i] == activeScene_) return static_cast<int>(i);
  return -1;
}

void Engine::loadScene(std::string_view name) {
  if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
    log::error("load of unknown scene '{}' (not in the scene list)", name);
    return;
  }
  pendingScene_ = std::string(name);
}

void Engine::loadScene(int index) {
  if (index < 0 || static_cast<size_t>(index) >= sceneList_.size()) {
    log::error("load of scene index {}: the scene list has {} scenes", index, sceneList_.size());
    return;
  }
  pendingScene_ = sceneList_[static_cast<size_t>(index)];
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
  auto load = std::make_shared<SceneLoad>();
  load->name_ = std::string(name);
  load->startedAt_ = unscaledTime_;
  if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
    load->error_ = "unknown scene '" + std::string(name) + "'";
    log::error("background load of unknown scene '{}' (not in the scene list)", name);
    load->done_ = true;
    return load;
  }
  load->ticket_ = bridge_.expect(unscaledTime_ + options_.backgroundLoadSeconds);
  std::filesystem::path file = scenePath(name);
  std::filesystem::path content = options_.contentDir;
  std::weak_ptr<SceneLoad> weak = load;
  ThreadBridge::Ticket ticket = load->ticket_;
  ThreadBridge* bridge = &bridge_;
  workers_.emplace_back([file, content, weak, ticket, bridge] {
    auto desc = std::make_shared<SceneDesc>();
    std::string err;
    try {
      *desc = parseSceneFile(file, content);
    } catch (const SceneLoadError& e) {
      err = e.what();
    } catch (const std::exception& e) {
      err = e.what();
    }
    bridge->deliver(ticket, [weak, desc, err] {
      auto l = weak.lock();
      if (!l) return;
      l->parsed_ = true;
      l->progress_ = 0.9f;
      if (err.empty())
        l->desc_ = desc;
      else
        l->error_ = err;
    });
  });
  asyncLoads_.push_back(load);
  return load;
}

void Engine::applySceneLoad() {
  // Background loads: progress, then activation when allowed.
  for (size_t i = 0; i < asyncLoads_.size();) {
    auto& l = asyncLoads_[i];
    if (!l->parsed_) {
      double span = std::max(1e-6, options_.backgroundLoadSeconds);
      l->progress_ = static_cast<float>(std::min(0.9, 0.9 * (unscaledTime_ - l->startedAt_) / span));
      if (l->progress_ >= 0.9f) l->progress_ = 0.89f;
      ++i;
      continue;
    }
    if (!l->error_.empty()) {
      log::error("background load of '{}' refused: {}", l->name_, l->error_);
      l->done_ = true;
      asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
      continue;
    }
    if (!l->allowSceneActivation) {
      ++i;
      continue;
    }
    auto load = l;
    asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
    try {
      activateScene(*load->desc_);
      load->progress_ = 1.0f;
    } catch (const SceneLoadError& e) {
      load->error_ = e.what();
      log::error("scene '{}' refused: {}", load->name_, e.what());
    }
    load->desc_.reset();
    load->done_ = true;
    pendingScene_.reset();
    return;
  }
  if (!pendingScene_) return;
  std::string name = *pendingScene_;
  pendingScene_.reset();
  try {
    SceneDesc desc = parseSceneFile(scenePath(name), options_.contentDir);
    activateScene(desc);
  } catch (const SceneLoadError& e) {
    log::error("scene '{}' refused: {}", name, e.what());
  }
}

void Engine::unloadScene() {
  eachSystem([](EngineSystem& s) { s.beforeSceneUnload(); });
  std::vector<Ref<SceneObject>> doomed;
  for (auto& r : roots_)
    if (!r->survivesLoads_) doomed.emplace_back(r.get());
  for (auto& o : doomed)
    if (o) runDestroyHooks(*o);
  // Hooks may have created objects; everything of the old scene goes in one pass.
  std::vector<std::unique_ptr<SceneObject>> gone;
  auto keep = std::stable_partition(roots_.begin(), roots_.end(), [](auto& r) { return r->survivesLoads_; });
  for (auto it = keep; it != roots_.end(); ++it) gone.push_back(std::move(*it));
  roots_.erase(keep, roots_.end());
  gone.clear();
}

void Engine::activateScene(const SceneDesc& scene) {
  std::vector<SceneObject*> survivors;
  for (auto& r : roots_)
    if (r->survivesLoads_ && !r->destroying_) survivors.push_back(r.get());
  // Everything is built and checked before the old scene goes: a refused file changes nothing.
  auto built = instantiateScene(*this, scene, survivors);
  unloadScene();
  activeScene_ = scene.name;
  transcript_.record("scene", {{"name", scene.name}});
  log::info("scene '{}' loaded", scene.name);
  std::vector<SceneObject*> added;
  for (auto& b : built) {
    added.push_back(b.get());
    roots_.push_back(std::move(b));
  }
  for (SceneObject* o : added) {
    Ref<SceneObject> ref(o);
    if (ref) o->updateActiveInHierarchy(true);
  }
}

}  // namespace ys
