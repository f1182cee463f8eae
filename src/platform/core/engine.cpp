/*
 * Owns the scene's objects and drives them frame by frame. roots_ owns the top objects, and each
 * object owns its children and components; the queues refer to them through Ref, which reads as
 * null once the target is gone. frame() fixes the order of work, and refreshComponent turns
 * changes of visibility or enabling into hooks and list membership. Destruction is only queued
 * during a frame and carried out at its end, while a scene change builds the new objects before
 * the old ones go.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"

namespace ys {

namespace {
Engine* g_current = nullptr;
}  // namespace

// ---- Engine

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      scheduler_(*this),
      scenes_(*this),
      random_(options_.seed),
      bridge_(options_.deterministic) {
  g_current = this;
  transcript_.setClock([this] { return std::make_pair(unscaledTime_, frameCount_); });
}

Engine::~Engine() {
  scenes_.joinWorkers();
  // Objects go first, while every list they leave still exists.
  while (!roots_.empty()) roots_.pop_back();
  systems_.clear();
  // A newer engine may have taken the place of current; its pointer is left alone.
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

// A negative scale would run the scaled clock backwards. At 0 that clock stands still while the
// unscaled one goes on.
void Engine::setTimeScale(float s) { timeScale_ = std::max(0.0f, s); }

void Engine::frame(double unscaledDelta) {
  unscaledDelta_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  delta_ = unscaledDelta * timeScale_;
  time_ += delta_;
  ++frameCount_;

  bridge_.pump(unscaledTime_);
  scenes_.applyDue();
  // After scene changes, so objects of a scene loaded in this frame get onStart before their first
  // onUpdate.
  runStarts();
  fixedAccumulator_ += delta_;
  int steps = 0;
  // Scaled time is spent in whole steps and the rest is carried over: 2.5 steps' worth runs two
  // and keeps half. The epsilon counts a step that rounding left a hair short.
  while (fixedAccumulator_ + kTimeEpsilon >= kFixedDelta && steps < 8) {
    fixedAccumulator_ -= kFixedDelta;
    ++steps;
    eachSystem([](EngineSystem& s) { s.fixedStep(kFixedDelta); });
  }
  // A long stall must not burden the following frames. With 20 steps due, 8 run and the 12 left
  // are cut to 1.
  if (steps == 8) fixedAccumulator_ = std::min(fixedAccumulator_, kFixedDelta);
  eachSystem([](EngineSystem& s) { s.input(); });
  runUpdates(updaters_, false);
  scheduler_.runDue();
  runUpdates(lateUpdaters_, true);
  eachSystem([](EngineSystem& s) { s.animate(); });
  eachSystem([](EngineSystem& s) { s.render(); });
  // Last, so objects destroyed during the frame stay valid through its updates and rendering.
  flushDestroyed();
}

void Engine::quit(const std::function<void()>& beforeQuitLine) {
  if (quitDone_) return;
  quitDone_ = true;
  // Every live component, those of objects waiting for their destruction included.
  std::vector<Component*> live;
  // The components are gathered before any hook runs, so a hook that creates objects does not
  // disturb the walk.
  auto collect = [&](SceneObject& o) {
    for (auto& c : o.components())
      if (c->live_) live.push_back(c.get());
    return true;
  };
  for (auto& r : roots_) detail::visitActive(*r, collect, true);
  for (Component* c : live) {
    Ref<Component> ref(c);
    if (ref) guarded(c, "onApplicationQuit", [&] { c->onApplicationQuit(); });
  }
  eachSystem([](EngineSystem& s) { s.onQuit(); });
  // Whatever this callback records comes before the "quit" line.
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
    // An object created under a hidden parent starts hidden; a root starts shown.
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
  // The whole subtree is marked at once, though it is removed later. A later destroy of a child
  // then returns early, and find() already passes over a marked root.
  mark(object);
  destroyQueue_.emplace_back(&object);
}

// Not marked, so it can be queued twice; the second entry's Ref is empty once the first has
// removed the component.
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
  // Hooks may add children or components and move the vectors' storage, so these loops use indexes
  // and read the size anew each turn.
  for (size_t i = 0; i < x.children_.size(); ++i) runDestroyHooks(*x.children_[i]);
  bool wasActive = x.activeInHierarchy_;
  // With the object counted as hidden, refreshComponent switches live components off and cannot
  // create new ones.
  x.activeInHierarchy_ = false;
  if (wasActive)
    for (size_t i = 0; i < x.components_.size(); ++i) refreshComponent(*x.components_[i]);
  for (size_t i = 0; i < x.components_.size(); ++i) {
    Component* c = x.components_[i].get();
    // A component whose object was never shown had no onCreate, so it gets no onDestroy.
    if (c->created_) guarded(c, "onDestroy", [&] { c->onDestroy(); });
  }
}

void Engine::destroyNow(SceneObject& o) {
  runDestroyHooks(o);
  auto& v = o.parent_ ? o.parent_->children_ : roots_;
  // Looked up only after the hooks, which may have changed the list.
  auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == &o; });
  if (it != v.end()) {
    // Ownership moves out first, so the object is destroyed after erase has finished and the list
    // is whole again.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    v.erase(it);
  }
}

void Engine::flushDestroyed() {
  // Hooks may ask for more destruction, which is handled in further rounds of the same flush.
  // After 16 rounds the remainder waits for the next flush.
  for (size_t round = 0; round < 16 && (!destroyQueue_.empty() || !destroyComponentQueue_.empty()); ++round) {
    // The queue is moved aside, so requests made by hooks go into an empty one and not into the
    // list being walked.
    auto comps = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      SceneObject& o = c->gameObject();
      bool wasLive = c->live_;
      // Clearing the flag makes refreshComponent take the component off the update lists and call
      // onDisable. One that is not live skips this step.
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
  // "World/Car/Wheel" matches the root "World" and leaves "Car/Wheel" to its transform. If that
  // fails, the next root of the same name is tried.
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
  forEachActiveObject([&](SceneObject& o) {
    if (o.tag() == tag) found = &o;
    // The visitor returns whether to go on, so the walk ends at the first match.
    return !found;
  });
  return found;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  forEachActiveObject([&](SceneObject& o) {
    if (o.tag() == tag) out.push_back(&o);
    return true;
  });
  return out;
}

Component* Engine::findComponentByTypeName(std::string_view typeName) const {
  Component* found = nullptr;
  forEachActiveObject([&](SceneObject& o) {
    found = o.componentOfType(typeName);
    return !found;
  });
  return found;
}

// ---- component life

void Engine::refreshComponent(Component& c) {
  // Compares what the component should be with what it is, and calls enable or disable hooks only
  // on a change. onCreate runs once, when the object is first shown, even if the component itself
  // is disabled.
  SceneObject& o = *c.owner_;
  if (o.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    guarded(&c, "onCreate", [&] { c.onCreate(); });
  }
  // Worked out after onCreate, which may have changed the enabled flag.
  bool shouldLive = o.activeInHierarchy_ && c.enabled_ && !o.destroying_;
  if (shouldLive && !c.live_) {
    // State and lists are settled before onEnable runs, so a hook that disables its own component
    // finds them in order.
    c.live_ = true;
    if (c.hookMask_ & kHookUpdate) updaters_.add(c);
    if (c.hookMask_ & kHookLateUpdate) lateUpdaters_.add(c);
    // startQueued_ keeps a component toggled before its start from being queued twice; started_
    // keeps onStart to a single call.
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
    if (!o.activeInHierarchy_) scheduler_.stopRoutines(c, {});
    guarded(&c, "onDisable", [&] { c.onDisable(); });
  }
}

void Engine::forgetComponent(Component& c) {
  // Calls no hooks. Removing a component that is not on a list does nothing.
  updaters_.remove(c);
  lateUpdaters_.remove(c);
  scheduler_.stopRoutines(c, {});
  c.live_ = false;
}

void Engine::runStarts() {
  for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
    std::vector<Ref<Component>> batch;
    // Components enabled by an onStart join a new batch and start in this same call. The limit of
    // 64 rounds stops an endless chain; the rest wait for the next frame.
    batch.swap(startQueue_);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c) continue;  // destroyed before it started
      // Cleared before the live check, so a component disabled in the meantime can be queued again
      // when it is next enabled.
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
    // Null is the hole of a member that left during the pass. If A removes B from A, B, C, then C
    // still runs from its old place, and compact() closes the gap afterwards. A member enabled
    // after runStarts waits until it has started.
    if (!c || !c->started_) continue;
    if (late)
      guarded(c, "onLateUpdate", [c] { c->onLateUpdate(); });
    else
      guarded(c, "onUpdate", [c] { c->onUpdate(); });
  }
  list.compact();
}

// ---- scenes

void Engine::unloadScene() {
  eachSystem([](EngineSystem& s) { s.beforeSceneUnload(); });
  // Collected first, because the hooks below may add roots and move the storage of roots_.
  std::vector<Ref<SceneObject>> doomed;
  for (auto& r : roots_)
    if (!r->survivesLoads_) doomed.emplace_back(r.get());
  for (auto& o : doomed)
    if (o) runDestroyHooks(*o);
  // Hooks may have created objects; everything of the old scene goes in one pass.
  std::vector<std::unique_ptr<SceneObject>> gone;
  // Stable, so the surviving roots keep their order.
  auto keep = std::stable_partition(roots_.begin(), roots_.end(), [](auto& r) { return r->survivesLoads_; });
  for (auto it = keep; it != roots_.end(); ++it) gone.push_back(std::move(*it));
  roots_.erase(keep, roots_.end());
  // The old objects are destroyed only now, when roots_ holds just the survivors.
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
    // All new roots join roots_ before the first is activated, so find() can already reach the
    // whole scene.
    roots_.push_back(std::move(b));
  }
  for (SceneObject* o : added) {
    Ref<SceneObject> ref(o);
    if (ref) o->updateActiveInHierarchy(true);
  }
}

}  // namespace ys
