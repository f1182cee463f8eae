#pragma once
// The engine: the scene's objects, the frame loop, time, delayed calls and routines, scenes,
// and the services every component reaches (log, transcript, random, the thread bridge).
//
// The frame, in this order and nowhere else:
//   1. results of work on other threads due by now are delivered (ThreadBridge)
//   2. a pending scene load is applied
//   3. start hooks of components that became active
//   4. fixed physics steps (1/60 s of game time each) with their contact, break and particle
//      events (systems' fixedStep)
//   5. input and user-interface events (systems' input)
//   6. every-frame hooks
//   7. due delayed calls and routine steps, in due order; equal due times in schedule order
//   8. after-frame hooks
//   9. animation (systems' animate)
//  10. render (systems' render)
//  11. destroyed objects are removed
// Within each phase (and for the unload and quit notices) systems run in the order of their
// SystemPlace (below), whatever order they were made in; in the input phase the input opens
// first, then the user interface delivers pointer events and the script's taps (its widgets set
// the on-screen controls), then the controls reach the vehicles.
// Work created during a pass (a delayed call due now, a new component) waits for the next
// frame; a system made during a phase joins it only when its place is still to come.
// One Engine exists at a time; Engine::current() reaches it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component_list.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_object.h"
#include "platform/core/scheduler.h"
#include "platform/core/thread_bridge.h"
#include "platform/core/transcript.h"

namespace ys {

struct OpInfo;

// The place of a system in every phase of the frame, in this order. Each system class declares
// its own: `static constexpr SystemPlace kPlace = SystemPlace::Ui;`.
enum class SystemPlace : uint8_t {
  Input,          // InputSystem: the input delivered since the last frame becomes this frame's
  Ui,             // UiSystem: pointer events and taps reach the widgets, which set controls
  OnScreenInput,  // OnScreenInput: the on-screen controls reach the vehicles
  Physics,        // PhysicsWorld: fixed steps and their contact events
  Analytics,      // AnalyticsClient: queued events are sent
  SecondaryAds,   // ads::SecondaryAdNetwork
  PrimaryAds,     // ads::PrimaryAdNetwork: its next-frame notifications
  AdCover,        // ads::AdCover: a shown ad closes when its time is up
  Web,            // HttpClient: finished requests report
  Audio,          // AudioSystem: sources move on, the mixer is fed
  Renderer,       // Renderer: the frame is drawn
  Game,           // systems of the game's own, after every platform system
};

// A part of the platform that takes part in the frame (physics, input, animation, rendering).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void fixedStep(double /*dt*/) {}
  virtual void input() {}
  virtual void animate() {}
  virtual void render() {}
  // Called before the objects of the old scene are destroyed by a scene load.
  virtual void beforeSceneUnload() {}
  virtual void onQuit() {}
};

struct EngineOptions {
  uint64_t seed = 1;
  bool deterministic = true;  // headless: thread results delivered at fixed frames
  std::filesystem::path contentDir = YS_CONTENT_DIR;
  // Unscaled seconds a background scene load takes in a deterministic run (its due time).
  double backgroundLoadSeconds = 0.5;
  // The audio system opens the sound device on the first frame (the app sets it for a run with
  // a window outside the tests); otherwise sources keep their state and nothing is played.
  bool soundDevice = false;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool hasCurrent();

  // Runs one frame that advances unscaled time by `unscaledDelta` seconds.
  void frame(double unscaledDelta);
  // Runs the application-quit hooks and the systems' onQuit (once), then `beforeQuitLine`
  // (the app saves the store there), then records the transcript's "quit" line.
  void quit(const std::function<void()>& beforeQuitLine = {});
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // ---- time
  double time() const { return time_; }  // game time since start (scaled)
  double unscaledTime() const { return unscaledTime_; }
  float deltaTime() const { return static_cast<float>(delta_); }  // 0 while the time scale is 0
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s);
  uint64_t frameCount() const { return frameCount_; }
  static constexpr double kFixedDelta = 1.0 / 60.0;

  // ---- objects
  // A new, active root object of the current scene. Its components' creation hooks run as they
  // are added.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  void destroy(SceneObject& object);        // at the end of the frame
  void destroy(Component& component);       // at the end of the frame
  void keepAcrossLoads(SceneObject& root);  // the object (a root) survives scene loads
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // By path from the scene root ("Canvas/levelFailPanel"), active or not; nullptr when none.
  SceneObject* find(std::string_view path) const;
  SceneObject* findWithTag(std::string_view tag) const;  // active objects only
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  // Calls fn(SceneObject&) on every object that is active in the hierarchy and not being
  // destroyed, in scene order (a parent before its children); fn returns false to stop. The
  // finds below are built on it. fn must not add or remove objects.
  template <class F>
  void forEachActiveObject(F&& fn) const;
  template <class T>
  T* findObjectOfType() const;  // first active and enabled component of type T, scene order
  template <class T>
  std::vector<T*> findObjectsOfType() const;
  Component* findComponentByTypeName(std::string_view typeName) const;

  // ---- delayed calls and routines (platform/core/scheduler.h; used through Component::invoke
  // and Component::startRoutine)
  Scheduler& scheduler() { return scheduler_; }
  const Scheduler& scheduler() const { return scheduler_; }
  void scheduleCall(Component& c, const OpInfo& op, double seconds) { scheduler_.scheduleCall(c, op, seconds); }
  void cancelCalls(Component& c, const OpInfo* op) { scheduler_.cancelCalls(c, op); }
  bool hasPendingCall(const Component& c, const OpInfo& op) const { return scheduler_.hasPendingCall(c, op); }
  size_t pendingCallCount() const { return scheduler_.pendingCallCount(); }
  void startRoutine(Component& c, std::string name, Routine routine) {
    scheduler_.startRoutine(c, std::move(name), std::move(routine));
  }
  void stopRoutines(Component& c, std::string_view name) { scheduler_.stopRoutines(c, name); }
  bool isRoutineRunning(const Component& c, std::string_view name) const {
    return scheduler_.isRoutineRunning(c, name);
  }
  size_t runningRoutineCount() const { return scheduler_.runningRoutineCount(); }
  // Due times are sums of frame deltas and float seconds (1.2f is 1.2000000477); clocks allow
  // for that rounding, so that a call due at 1.2 s runs in the frame whose clock reads 1.2 s.
  static constexpr double kTimeEpsilon = 1e-5;

  // ---- scenes (platform/core/scene_loader.h)
  // The scene list in build order, from content/scenes.json unless set here.
  void setSceneList(std::vector<std::string> names) { scenes_.setSceneList(std::move(names)); }
  const std::vector<std::string>& sceneList() const { return scenes_.sceneList(); }
  std::filesystem::path scenePath(std::string_view name) const { return scenes_.scenePath(name); }
  // Loads a scene by name or list index; takes effect at the start of the next frame. Unknown
  // names are logged at error level and change nothing.
  void loadScene(std::string_view name) { scenes_.load(name); }
  void loadScene(int index) { scenes_.load(index); }
  // Parses the scene on a worker thread; progress rises to 0.9 and holds there until
  // allowSceneActivation is set; then the scene replaces the current one at a frame start.
  std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name) { return scenes_.loadAsync(name); }
  // Replaces the scene now with an already-parsed description (tests, and the loaders above).
  void activateScene(const SceneDesc& scene);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const { return scenes_.indexOf(activeScene_); }
  std::filesystem::path contentDir() const { return options_.contentDir; }

  // ---- systems
  // The engine's system of type T, made on first use and placed by T::kPlace (equal places in
  // the order they were made).
  template <class T>
  T& system();
  template <class T>
  T* findSystem() const;

  // ---- services
  Transcript& transcript() { return transcript_; }
  Random& random() { return random_; }
  ThreadBridge& bridge() { return bridge_; }
  const EngineOptions& options() const { return options_; }

  // Runs fn as `op` of component `c` inside the dispatch guard: an empty reference or any other
  // failure is logged at error level with component, operation and object, and the frame goes
  // on. Returns false when it failed.
  template <class F>
  static bool guarded(const Component* c, std::string_view op, F&& fn) {
    try {
      fn();
      return true;
    } catch (const std::exception& e) {
      reportFailure(c, op, e);
    } catch (...) {
      reportFailure(c, op, std::runtime_error("unknown failure"));
    }
    return false;
  }
  static void reportFailure(const Component* c, std::string_view op, const std::exception& e);

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;

  // Brings a component's hooks in line with its enabled flag and its object's activity.
  void refreshComponent(Component& c);
  // A component being deleted leaves every list.
  void forgetComponent(Component& c);
  void runStarts();
  void runUpdates(ComponentList<Component>& list, bool late);
  void flushDestroyed();
  void destroyNow(SceneObject& o);
  void runDestroyHooks(SceneObject& o);
  void unloadScene();
  // Calls fn on every system in place order; systems made meanwhile join when their place is
  // still to come.
  template <class F>
  void eachSystem(F&& fn);

  EngineOptions options_;
  double time_ = 0, unscaledTime_ = 0, delta_ = 0, unscaledDelta_ = 0, fixedAccumulator_ = 0;
  float timeScale_ = 1.0f;
  uint64_t frameCount_ = 0;
  bool quitRequested_ = false, quitDone_ = false;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  ComponentList<Component> updaters_{&Component::updateSlot_, ListRemoval::Deferred};
  ComponentList<Component> lateUpdaters_{&Component::lateSlot_, ListRemoval::Deferred};
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;

  Scheduler scheduler_;

  SceneLoader scenes_;
  std::string activeScene_;

  struct SystemEntry {
    std::type_index type;
    SystemPlace place;
    std::unique_ptr<EngineSystem> system;
  };
  std::vector<SystemEntry> systems_;    // in place order
  std::vector<size_t*> systemCursors_;  // the positions of the eachSystem passes under way

  Transcript transcript_;
  Random random_;
  ThreadBridge bridge_;
};

template <class T>
T& Engine::system() {
  static_assert(std::is_same_v<std::remove_cv_t<decltype(T::kPlace)>, SystemPlace>,
                "an engine system declares its place: static constexpr SystemPlace kPlace");
  for (auto& e : systems_)
    if (e.type == std::type_index(typeid(T))) return static_cast<T&>(*e.system);
  auto owned = std::make_unique<T>(*this);  // its constructor may make other systems first
  T& made = *owned;
  size_t at = 0;
  while (at < systems_.size() && systems_[at].place <= T::kPlace) ++at;
  systems_.insert(systems_.begin() + static_cast<std::ptrdiff_t>(at),
                  SystemEntry{std::type_index(typeid(T)), T::kPlace, std::move(owned)});
  for (size_t* cursor : systemCursors_)
    if (at <= *cursor) ++*cursor;
  return made;
}

template <class T>
T* Engine::findSystem() const {
  for (auto& e : systems_)
    if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.system.get());
  return nullptr;
}

template <class F>
void Engine::eachSystem(F&& fn) {
  size_t i = 0;
  systemCursors_.push_back(&i);
  try {
    for (; i < systems_.size(); ++i) fn(*systems_[i].system);
  } catch (...) {
    std::erase(systemCursors_, &i);
    throw;
  }
  std::erase(systemCursors_, &i);
}

// A component's registration with the system that walks it, written the same for every such
// component: enlist<S>(*this) in onEnable, delist<S>(*this) in onDisable and in the destructor
// (a component destroyed while enabled). S offers add(T&) and remove(T&), usually over a
// ComponentList; delist makes no system and does nothing when S does not exist.
template <class S, class T>
void enlist(T& c) {
  c.engine().template system<S>().add(c);
}
template <class S, class T>
void delist(T& c) {
  if (auto* s = c.engine().template findSystem<S>()) s->remove(c);
}

namespace detail {
template <class F>
bool visitActive(const SceneObject& o, F& fn, bool withDestroying) {
  if (!o.activeInHierarchy() || (o.isDestroying() && !withDestroying)) return true;
  if (!fn(const_cast<SceneObject&>(o))) return false;
  for (size_t i = 0; i < o.transform().childCount(); ++i)
    if (!visitActive(o.transform().child(i), fn, withDestroying)) return false;
  return true;
}
}  // namespace detail

template <class F>
void Engine::forEachActiveObject(F&& fn) const {
  for (auto& r : roots_)
    if (!detail::visitActive(*r, fn, false)) return;
}

template <class T>
T* Engine::findObjectOfType() const {
  T* found = nullptr;
  forEachActiveObject([&](SceneObject& o) {
    for (auto* c : o.getComponents<T>())
      if (c->enabled()) {
        found = c;
        return false;
      }
    return true;
  });
  return found;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType() const {
  std::vector<T*> out;
  forEachActiveObject([&](SceneObject& o) {
    for (auto* c : o.getComponents<T>())
      if (c->enabled()) out.push_back(c);
    return true;
  });
  return out;
}

// Game-facing shorthands for the current engine.
namespace Time {
inline float deltaTime() { return Engine::current().deltaTime(); }
inline float time() { return static_cast<float>(Engine::current().time()); }
inline float unscaledTime() { return static_cast<float>(Engine::current().unscaledTime()); }
inline float timeScale() { return Engine::current().timeScale(); }
inline void setTimeScale(float s) { Engine::current().setTimeScale(s); }
}  // namespace Time

}  // namespace ys
