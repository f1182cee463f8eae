#include "platform/vehicle/fork_carriage.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/reflection.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/rigidbody.h"

namespace ys {

namespace {
// A contact closer than this is resting.
constexpr btScalar kResting = btScalar(0.02);
// Frames the pump stays stalled after it last felt too much.
constexpr int kStallFrames = 30;
}  // namespace

YS_COMPONENT(ForkCarriage, t) {
  t.field("capacity", &ForkCarriage::capacity);
  t.field("loadedSpeed", &ForkCarriage::loadedSpeed);
  t.field("ease", &ForkCarriage::ease);
  t.field("placeStep", &ForkCarriage::placeStep);
  t.field("lowest", &ForkCarriage::lowest);
  t.field("highest", &ForkCarriage::highest);
  t.field("holdAcceleration", &ForkCarriage::holdAcceleration);
}

void ForkCarriage::onEnable() {
  engine().system<PhysicsWorld>().addStepListener(this);
  // Where the scene put it: a mast control's first move eases in like any other.
  height_ = transform().localPosition().y;
  rate_ = 0.0f;
  placed_ = true;
}

void ForkCarriage::onDisable() {
  if (auto* w = engine().findSystem<PhysicsWorld>()) w->removeStepListener(this);
}

ForkCarriage::~ForkCarriage() {
  if (auto* w = engine().findSystem<PhysicsWorld>()) w->removeStepListener(this);
}

void ForkCarriage::onLateUpdate() {
  Transform& t = transform();
  glm::vec3 p = t.localPosition();
  if (!placed_ || std::abs(p.y - height_) > placeStep) {
    placed_ = true;
    height_ = p.y;
    rate_ = 0.0f;
    return;
  }
  float wanted = p.y - height_;
  float share = capacity > 0.0f ? carried_ / capacity : 0.0f;
  // Beyond capacity the pump stalls at once, and stays stalled while the load bounces on the
  // forks, rather than tipping the forklift.
  if (share > 1.0f)
    stalled_ = kStallFrames;
  else if (stalled_ > 0)
    --stalled_;
  if (wanted > 0.0f) {
    wanted *= stalled_ > 0 ? 0.0f : 1.0f - (1.0f - loadedSpeed) * std::min(share, 1.0f);
    if (stalled_ > 0) rate_ = std::min(rate_, 0.0f);
  }
  rate_ += std::clamp(wanted - rate_, -ease, ease);
  // Slowing down in time to stop at either end of the range.
  const float lo = std::min(lowest, highest), hi = std::max(lowest, highest);
  const float room = rate_ > 0 ? hi - height_ : height_ - lo;
  const float most = std::sqrt(2.0f * ease * std::max(0.0f, room));
  rate_ = std::clamp(rate_, -most, most);
  height_ = std::clamp(height_ + rate_, lo, hi);
  t.setLocalPosition({p.x, height_, p.z});
}

void ForkCarriage::beforePhysicsTick(double dt) {
  carried_ = 0.0f;
  if (!body_) body_ = Ref<Rigidbody>(getComponent<Rigidbody>());
  Rigidbody* rb = body_.get();
  btRigidBody* self = rb ? bullet::body(*rb) : nullptr;
  if (!self || !isActiveAndEnabled() || dt <= 0) return;
  btDispatcher& d = *bullet::world(engine().system<PhysicsWorld>()).getDispatcher();
  const btVector3 side = self->getWorldTransform().getBasis().getColumn(0);
  // A load of several shapes touches through several manifolds: it is held and weighed once.
  held_.clear();
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const bool selfIs0 = m->getBody0() == self;
    if (!selfIs0 && m->getBody1() != self) continue;
    auto* other = const_cast<btRigidBody*>(btRigidBody::upcast(selfIs0 ? m->getBody1() : m->getBody0()));
    if (!other || other->isStaticOrKinematicObject() || other->getInvMass() <= 0) continue;
    // Resting on top: the contact's normal, turned to point from the carriage to the other, is
    // mostly up.
    bool resting = false;
    btVector3 at(0, 0, 0);
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() >= kResting) continue;
      btVector3 up = pt.m_normalWorldOnB * (selfIs0 ? -1 : 1);
      if (up.y() > 0.7f) {
        resting = true;
        at = selfIs0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
      }
    }
    if (!resting || std::find(held_.begin(), held_.end(), other) != held_.end()) continue;
    held_.push_back(other);
    const float mass = 1.0f / other->getInvMass();
    carried_ += mass;
    btVector3 carriageAt = self->getVelocityInLocalPoint(at - self->getCenterOfMassPosition());
    btVector3 loadAt = other->getVelocityInLocalPoint(at - other->getCenterOfMassPosition());
    float slip = static_cast<float>((loadAt - carriageAt).dot(side));
    float pull = std::clamp(-slip / static_cast<float>(dt), -holdAcceleration, holdAcceleration);
    other->applyCentralForce(side * (pull * mass));
    other->activate(true);
  }
}

}  // namespace ys
