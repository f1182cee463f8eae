#pragma once
// Scene objects, their transform and their components.
//
// Coordinates: +Y is up, +Z is forward, +X is right; lengths in metres, angles in degrees.
// Euler angles apply roll (Z), then pitch (X), then yaw (Y).
//
// Lifetime: a scene object owns its components and its children. Destroying is deferred to the
// end of the frame; a pending destroy already counts as gone for contacts (isDestroying()).
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"

namespace ys {

class Component;
class SceneObject;
class Engine;
class Collider;   // platform/physics
class Rigidbody;  // platform/physics
class Routine;    // platform/core/routine.h
struct TypeInfo;
struct OpInfo;

// What a trigger entry or exit and a collision tell the component: the other collider, its
// object, and the nearest rigid body on that object or a parent of it (empty when none).
struct Contact {
  Ref<Collider> collider;
  Ref<SceneObject> object;
  Ref<Rigidbody> body;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec3 relativeVelocity{0.0f};
  float impulse = 0.0f;  // total normal impulse of the contact, N·s
};

// The Euler convention of every transform: degrees (x pitch, y yaw, z roll), applied roll
// first, then pitch, then yaw (the rotation Y * X * Z).
glm::quat eulerToQuat(glm::vec3 degrees);
// The inverse, each angle in [0, 360).
glm::vec3 quatToEuler(glm::quat rotation);

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  glm::vec3 localEulerAngles() const;
  void setLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    touch();
  }
  void setLocalRotation(glm::quat q) {
    localRotation_ = glm::normalize(q);
    touch();
  }
  void setLocalScale(glm::vec3 s) {
    localScale_ = s;
    touch();
  }
  void setLocalEulerAngles(glm::vec3 degrees);

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 eulerAngles() const;
  glm::vec3 lossyScale() const;
  void setPosition(glm::vec3 world);
  void setRotation(glm::quat world);
  void setEulerAngles(glm::vec3 degrees);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  // Local-to-world matrix (translation, rotation, scale, through every parent).
  glm::mat4 localToWorld() const;
  glm::vec3 transformPoint(glm::vec3 local) const;
  glm::vec3 inverseTransformPoint(glm::vec3 world) const;
  glm::vec3 transformDirection(glm::vec3 local) const { return rotation() * local; }
  glm::vec3 inverseTransformDirection(glm::vec3 world) const { return glm::inverse(rotation()) * world; }

  void translate(glm::vec3 delta, bool worldSpace = false);
  void rotate(glm::vec3 eulerDegrees, bool worldSpace = false);
  void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
  void lookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

  SceneObject* parent() const;  // inline, below SceneObject
  // Moves the object under newParent (nullptr: to the scene root). worldPositionStays keeps
  // the world pose; otherwise the local pose is kept.
  void setParent(SceneObject* newParent, bool worldPositionStays = true);
  size_t childCount() const;
  SceneObject& child(size_t index) const;  // throws EmptyReference when out of range
  // A descendant by relative path "a/b/c", or nullptr.
  SceneObject* find(std::string_view path) const;
  size_t siblingIndex() const;

  // Rises whenever this transform or a parent's changes (position, rotation, scale, parent):
  // a stamp kept earlier that still matches means the world pose has not moved since.
  uint64_t changeStamp() const;

 private:
  void touch() { stamp_ = ++clock_; }
  static inline uint64_t clock_ = 0;  // main thread only
  uint64_t stamp_ = 0;
  SceneObject& owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
};

// A component's delayed calls of one operation (Component::invoke).
struct InvokeCount {
  const OpInfo* op;
  uint32_t epoch;    // raised by cancelInvoke: calls scheduled before it are dropped
  uint32_t pending;  // calls of this epoch not yet run
};

// Which every-frame hooks a component type overrides, found at compile time
// (detail::hookMaskOf) so that only components that have an update hook join the engine's
// update lists.
enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
};

class SceneObject : public Object {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Hides or shows the object with its children; enable and disable hooks follow.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return engine_; }

  // "root/child/grandchild", from the scene root.
  std::string path() const;
  std::string describe() const override { return path(); }

  template <class T, class... Args>
  T& addComponent(Args&&... args);
  // Adds a component made by the reflection registry (scene files use this).
  Component& addComponent(const TypeInfo& type);

  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInParent() const;  // own object first, then each parent
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;  // own object first, depth first
  template <class T>
  std::vector<T*> getComponents() const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* componentOfType(std::string_view typeName) const;

  // Pending destroy or destroyed: contacts and finds skip it.
  bool isDestroying() const { return destroying_; }
  // Marks the object to live across scene loads (only a root object can).
  bool survivesLoads() const { return survivesLoads_; }

  // Objects under a canvas report their showing and hiding as "panel" lines in the transcript.
  void setCanvasRoot(bool v) { canvasRoot_ = v; }
  bool underCanvas() const;

 private:
  friend class Engine;
  friend class Transform;
  friend class SceneBuilder;
  void updateActiveInHierarchy(bool parentActive);
  bool isAttached() const;
  void registerComponent(Component* c, uint32_t hookMask);

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until placed in the scene
  bool destroying_ = false;
  bool survivesLoads_ = false;
  bool canvasRoot_ = false;
  Transform transform_{*this};
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

class Component : public Object {
 public:
  ~Component() override;

  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  Engine& engine() const { return owner_->engine(); }
  const std::string& name() const { return owner_->name(); }
  const std::string& tag() const { return owner_->tag(); }
  bool compareTag(std::string_view t) const { return owner_->compareTag(t); }
  // The registered type name ("Timer"), or "Component" for an unregistered type.
  const char* typeName() const;
  const TypeInfo* typeInfo() const { return type_; }
  std::string describe() const override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

  template <class T>
  T* getComponent() const {
    return owner_->getComponent<T>();
  }
  template <class T>
  T* getComponentInParent() const {
    return owner_->getComponentInParent<T>();
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    return owner_->getComponentInChildren<T>(includeInactive);
  }

  // Schedules one of this component's own operations by name after `seconds` of game time.
  // It runs once, in a later frame, even when the object has been hidden meanwhile; it is
  // dropped when the component is destroyed. An unknown name is logged at error level.
  void invoke(std::string_view op, float seconds);
  void cancelInvoke(std::string_view op);
  void cancelInvoke();
  bool isInvoking(std::string_view op) const;

  // Starts a routine: it runs at once up to its first wait, and ends when this object is
  // hidden or destroyed, or when stopped by name.
  void startRoutine(std::string name, Routine routine);
  void stopRoutine(std::string_view name);
  void stopAllRoutines();
  bool isRoutineRunning(std::string_view name) const;

  // Hooks: override only those the component needs.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(const Contact&) {}
  virtual void onTriggerExit(const Contact&) {}
  virtual void onCollision(const Contact&) {}
  virtual void onJointBreak(float /*force*/) {}
  virtual void onParticleCollision(SceneObject& /*other*/) {}
  virtual void onHandGoalPass(int /*layer*/) {}
  virtual void onApplicationQuit() {}

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Scheduler;
  friend class SceneBuilder;
  SceneObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint32_t hookMask_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // onEnable has run and onDisable has not
  bool startQueued_ = false;
  int32_t updateSlot_ = -1;
  int32_t lateSlot_ = -1;
  std::vector<InvokeCount> invokes_;
  std::vector<SlotId> routineSlots_;
};

namespace detail {
template <class T>
constexpr uint32_t hookMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  return m;
}
const TypeInfo* typeInfoFor(const std::type_info& t);
}  // namespace detail

inline SceneObject* Transform::parent() const { return owner_.parent_; }

inline uint64_t Transform::changeStamp() const {
  uint64_t s = stamp_;
  for (const SceneObject* p = owner_.parent_; p; p = p->parent_)
    s = p->transform_.stamp_ > s ? p->transform_.stamp_ : s;
  return s;
}

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *owned;
  ref.type_ = detail::typeInfoFor(typeid(T));
  Component* base = owned.release();
  components_.emplace_back(base);
  registerComponent(base, detail::hookMaskOf<T>());
  return ref;
}

template <class T>
T* SceneObject::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (auto* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (auto* t : getComponents<T>()) out.push_back(t);
  for (auto& ch : children_)
    for (auto* t : ch->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

}  // namespace ys
