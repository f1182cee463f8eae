/*
 * Implements the object tree: transforms, active state and the components that hang on each
 * object. A transform stores only local position, rotation and scale; world values are worked out
 * on each call by climbing the parents, and world setters convert back to local ones. Each object
 * is owned by its parent's children_ or by the engine's roots_, and setParent moves that
 * ownership. Active state flows down from parent to child, and each change makes the engine
 * refresh the components concerned. Timed calls and routines are passed on to the engine.
 */
#include "platform/core/scene_object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

// Angles are in degrees. A pitch of 90 turns forward (+Z) to point down (-Y).
glm::quat eulerToQuat(glm::vec3 deg) {
  glm::vec3 r = glm::radians(deg);
  // Roll about Z first, then pitch about X, then yaw about Y.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

namespace {

// Brings an angle into 0 to 360: -90 becomes 270. Values from 359.9995 up become 0, so a rounding
// error such as -0.0001 does not read as almost a full turn.
float wrap360(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 359.9995f) d = 0.0f;
  return d;
}

}  // namespace

glm::vec3 quatToEuler(glm::quat q) {
  // Inverse of eulerToQuat (Y * X * Z): read pitch from the rotated forward axis.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // GLM indexes by column first, so m[2] is the rotated forward axis, whose Y part is minus the
  // sine of the pitch.
  float sx = -m[2][1];  // -(row 1, column 2)
  // Rounding can push the sine just past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  // asin yields only -90 to 90 degrees, so other pitches come back as an equal rotation with
  // different angles: (100, 0, 0) reads as (80, 180, 180).
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking almost straight up or down, yaw and roll turn about the same axis and cannot be told
    // apart. Roll is set to 0 and yaw takes the whole turn: (90, 30, 10) reads back as (90, 20,
    // 0), the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
  return {wrap360(d.x), wrap360(d.y), wrap360(d.z)};
}

// ---- Transform

glm::vec3 Transform::localEulerAngles() const { return quatToEuler(localRotation_); }
void Transform::setLocalEulerAngles(glm::vec3 degrees) {
  localRotation_ = eulerToQuat(degrees);
  touch();
}

glm::mat4 Transform::localToWorld() const {
  // Read right to left: scale, then rotate, then move, and after that the parent's matrix. Nothing
  // is cached, so the cost grows with depth.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                glm::scale(glm::mat4(1.0f), localScale_);
  if (owner_.parent_) return owner_.parent_->transform().localToWorld() * m;
  return m;
}

// The local position goes through the parent's full matrix: local x 5 under an unrotated parent at
// x 10 with scale 2 gives world x 20.
glm::vec3 Transform::position() const {
  if (!owner_.parent_) return localPosition_;
  return owner_.parent_->transform().transformPoint(localPosition_);
}

glm::quat Transform::rotation() const {
  if (!owner_.parent_) return localRotation_;
  return owner_.parent_->transform().rotation() * localRotation_;
}

glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }

// Multiplies the scales axis by axis and ignores rotation, so it is only approximate when a
// rotated child sits under an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
  if (!owner_.parent_) return localScale_;
  return owner_.parent_->transform().lossyScale() * localScale_;
}

void Transform::setPosition(glm::vec3 world) {
  localPosition_ = owner_.parent_ ? owner_.parent_->transform().inverseTransformPoint(world) : world;
  touch();
}

void Transform::setRotation(glm::quat world) {
  world = glm::normalize(world);
  // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
  // stops rounding errors from building up.
  localRotation_ =
      owner_.parent_ ? glm::normalize(glm::inverse(owner_.parent_->transform().rotation()) * world) : world;
  touch();
}

void Transform::setEulerAngles(glm::vec3 degrees) { setRotation(eulerToQuat(degrees)); }

glm::vec3 Transform::transformPoint(glm::vec3 local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

// Needs an invertible matrix, so no scale from this object up to its root may be zero.
glm::vec3 Transform::inverseTransformPoint(glm::vec3 world) const {
  return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}

// A local delta is rotated but not scaled, so (0, 0, 2) moves two world units forward whatever the
// object's scale.
void Transform::translate(glm::vec3 delta, bool worldSpace) {
  if (worldSpace)
    setPosition(position() + delta);
  else
    setPosition(position() + rotation() * delta);
}

// Multiplying on the left turns about the world axes, on the right about the object's own axes.
void Transform::rotate(glm::vec3 eulerDegrees, bool worldSpace) {
  glm::quat q = eulerToQuat(eulerDegrees);
  if (worldSpace)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::rotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
  if (glm::length(axis) < 1e-9f) return;
  glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Swings the position about the point, and the next line turns the object by the same angle. An
  // object at (2, 0, 0) turned 90 degrees about Y round the origin ends at (0, 0, -2).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(glm::vec3 worldTarget, glm::vec3 worldUp) {
  glm::vec3 dir = worldTarget - position();
  if (glm::length(dir) < 1e-9f) return;
  dir = glm::normalize(dir);
  // A direction parallel to worldUp gives a zero cross product and no right axis. Looking straight
  // up or down with Y as up, +Z serves instead.
  glm::vec3 up = glm::length(glm::cross(dir, worldUp)) < 1e-6f ? glm::vec3(0, 0, 1) : worldUp;
  // Forward is +Z: build the basis (right, up, forward) with right = up × forward.
  glm::vec3 right = glm::normalize(glm::cross(up, dir));
  // worldUp need not be at right angles to dir, so the true up is derived from the other two axes.
  glm::vec3 realUp = glm::cross(dir, right);
  setRotation(glm::quat_cast(glm::mat3(right, realUp, dir)));
}

void Transform::setParent(SceneObject* newParent, bool worldPositionStays) {
  SceneObject& self = owner_;
  if (newParent == self.parent_) return;
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == &self) return;  // never under its own child
  // The world pose must be read before parent_ changes, since these getters climb through it.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  glm::vec3 ws = lossyScale();
  Engine& e = self.engine_;
  std::unique_ptr<SceneObject> owned;
  auto take = [&](std::vector<std::unique_ptr<SceneObject>>& v) {
    auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == &self; });
    if (it != v.end()) {
      owned = std::move(*it);
      v.erase(it);
    }
  };
  // Takes the owning pointer out of the old list, so the object has no owner but this local until
  // it is pushed into the new one.
  take(self.parent_ ? self.parent_->children_ : e.roots_);
  if (!owned) return;  // a detached object (being built) is not moved
  self.parent_ = newParent;
  touch();
  (newParent ? newParent->children_ : e.roots_).push_back(std::move(owned));
  if (worldPositionStays) {
    // The setters convert through the new parent, so they must run after parent_ is switched.
    setPosition(wp);
    setRotation(wr);
    glm::vec3 ps = newParent ? newParent->transform().lossyScale() : glm::vec3(1.0f);
    // World scale 2 under a parent of scale 4 becomes local scale 0.5. The floor avoids a division
    // by zero.
    setLocalScale(ws / glm::max(ps, glm::vec3(1e-6f)));
  }
  // Comes last, so hooks that run on a change of active state see the new parent and pose. Roots
  // count as having an active parent.
  self.updateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

size_t Transform::childCount() const { return owner_.children_.size(); }

SceneObject& Transform::child(size_t index) const {
  if (index >= owner_.children_.size())
    throw EmptyReference("child " + std::to_string(index) + " of '" + owner_.path() + "' (it has " +
                         std::to_string(owner_.children_.size()) + ")");
  return *owner_.children_[index];
}

// Follows names separated by slashes down from this object, which an empty path returns. Empty
// parts are skipped, so "a//b" equals "a/b". Each step takes the first match that is not being
// destroyed and never goes back to try a sibling of the same name.
SceneObject* Transform::find(std::string_view path) const {
  const SceneObject* cur = &owner_;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const SceneObject* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name() == part && !ch->isDestroying()) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<SceneObject*>(cur);
}

// Also returns 0 for an object that is in no list yet.
size_t Transform::siblingIndex() const {
  const auto& v = owner_.parent_ ? owner_.parent_->children_ : owner_.engine_.roots_;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].get() == &owner_) return i;
  return 0;
}

// ---- SceneObject

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children go first, while this object's own components still exist.
  children_.clear();
  // Components go in reverse order of addition.
  while (!components_.empty()) components_.pop_back();
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (engine_.transcript().active() && underCanvas())
    engine_.transcript().record("panel", {{"path", path()}, {"shown", active}});
  // A parentless object counts as under an active parent only once it is in the engine's roots, so
  // one still being built stays inactive.
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : isAttached();
  updateActiveInHierarchy(parentActive);
}

bool SceneObject::isAttached() const {
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  for (auto& r : engine_.roots_)
    if (r.get() == o) return true;
  return false;
}

void SceneObject::updateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroying_;
  // Children depend on this object only through this flag, so an unchanged flag means the subtree
  // needs no visit.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Components may add components or children while their hooks run: walk by index.
  for (size_t i = 0; i < components_.size(); ++i) engine_.refreshComponent(*components_[i]);
  // Passes the member, not the local now, because a component's hook may have changed the active
  // state again.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->updateActiveInHierarchy(activeInHierarchy_);
}

std::string SceneObject::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

Component& SceneObject::addComponent(const TypeInfo& type) { return type.create(*this); }

void SceneObject::registerComponent(Component* c, uint32_t hookMask) {
  c->owner_ = this;
  c->hookMask_ = hookMask;
  // On an inactive object the component waits until updateActiveInHierarchy turns the object on.
  if (activeInHierarchy_) engine_.refreshComponent(*c);
}

// Walks each component's base types too, so asking for a base name finds a derived component. The
// first match wins.
Component* SceneObject::componentOfType(std::string_view typeName) const {
  for (auto& c : components_) {
    for (const TypeInfo* t = c->typeInfo(); t; t = t->base())
      if (t->name == typeName) return c.get();
  }
  return nullptr;
}

bool SceneObject::underCanvas() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o->canvasRoot_) return true;
  return false;
}

// ---- Component

Component::~Component() {
  if (owner_) owner_->engine().forgetComponent(*this);
}

const char* Component::typeName() const { return type_ ? type_->name.c_str() : "Component"; }

std::string Component::describe() const {
  return std::string(typeName()) + " on '" + (owner_ ? owner_->path() : std::string("?")) + "'";
}

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (owner_) owner_->engine().refreshComponent(*this);
}

void Component::invoke(std::string_view op, float seconds) {
  const OpInfo* info = type_ ? type_->op(op) : nullptr;
  if (!info) {
    log::error("{}: invoke of unknown operation '{}'", describe(), op);
    return;
  }
  // A scheduled call carries no argument, so only operations that take none are accepted.
  if (info->arg != ArgKind::None) {
    log::error("{}: invoke of '{}', which takes a {} argument", describe(), op, argKindName(info->arg));
    return;
  }
  engine().scheduleCall(*this, *info, seconds);
}

void Component::cancelInvoke(std::string_view op) {
  const OpInfo* info = type_ ? type_->op(op) : nullptr;
  // An unknown name must stop here, because a null info is how the overload without a name cancels
  // all calls.
  if (info) engine().cancelCalls(*this, info);
}

void Component::cancelInvoke() { engine().cancelCalls(*this, nullptr); }

bool Component::isInvoking(std::string_view op) const {
  const OpInfo* info = type_ ? type_->op(op) : nullptr;
  return info && engine().hasPendingCall(*this, *info);
}

void Component::startRoutine(std::string name, Routine routine) {
  engine().startRoutine(*this, std::move(name), std::move(routine));
}
void Component::stopRoutine(std::string_view name) {
  // An empty name is ignored because stopAllRoutines passes one to mean every routine.
  if (!name.empty()) engine().stopRoutines(*this, name);
}
void Component::stopAllRoutines() { engine().stopRoutines(*this, {}); }
bool Component::isRoutineRunning(std::string_view name) const { return engine().isRoutineRunning(*this, name); }

}  // namespace ys
