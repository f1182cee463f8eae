/*
 * Passes a body's settings, impulses and velocities from game code to its physics record. The
 * component registers on enable and leaves on disable; without a record, writes are dropped and
 * reads give zero or false. Impulses, forces and velocities wait in the record and poke it, so
 * that the next tick picks them up.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physics/physics_records.h"

namespace ys {

YS_COMPONENT(Rigidbody, t) {
  t.field("mass", &Rigidbody::mass);
  t.field("drag", &Rigidbody::drag);
  t.field("angularDrag", &Rigidbody::angularDrag);
  t.field("useGravity", &Rigidbody::useGravity);
  t.field("isKinematic", &Rigidbody::isKinematic);
  t.field("freezeRotation", &Rigidbody::freezeRotation);
  t.field("ignoreVehicles", &Rigidbody::ignoreVehicles);
  t.op("setKinematic", &Rigidbody::setKinematic);
  t.op("setUseGravity", &Rigidbody::setUseGravity);
  t.op("setMass", &Rigidbody::setMass);
  t.op("setFreezeRotation", &Rigidbody::setFreezeRotation);
  t.op("setDrag", &Rigidbody::setDrag);
  t.op("wakeUp", &Rigidbody::wakeUp);
}

void Rigidbody::onEnable() { enlist<PhysicsWorld>(*this); }
void Rigidbody::onDisable() { delist<PhysicsWorld>(*this); }
Rigidbody::~Rigidbody() {
  // Disabling normally clears rec_, so this covers a component destroyed while still registered.
  if (rec_) delist<PhysicsWorld>(*this);
}

namespace {
void touch(Rigidbody& rb, BodyRec& r) {
  if (auto* w = worldOf(rb)) w->impl().poke(r);
}
}  // namespace

// The setters in the header end here, after they have written their field.
void Rigidbody::poke() {
  if (!rec_) return;
  touch(*this, *rec_);
  // Switched at once, so that a body made kinematic stops dead even while the game is paused
  // (no ticks run then).
  if (rec_->inWorld)
    if (auto* w = worldOf(*this)) w->impl().applyFlags(*rec_, w->gravity());
}
void Rigidbody::addImpulse(glm::vec3 impulse) {
  if (!rec_) return;
  // Impulses add up until the tick takes them: (0, 2, 0) and then (0, 3, 0) leave (0, 5, 0)
  // pending.
  rec_->impulse += impulse;
  touch(*this, *rec_);
}
void Rigidbody::addForce(glm::vec3 force) {
  if (!rec_) return;
  rec_->force += force;
  touch(*this, *rec_);
}
glm::vec3 Rigidbody::velocity() const {
  if (!rec_) return glm::vec3(0.0f);
  // A velocity still waiting for the tick is returned first, so a caller reads back what it has
  // just set.
  if (rec_->hasVelocity) return rec_->velocity;
  return gl(rec_->body->getLinearVelocity());
}
void Rigidbody::setVelocity(glm::vec3 v) {
  if (!rec_) return;
  // Unlike impulses, a second call before the tick replaces the first.
  rec_->velocity = v;
  rec_->hasVelocity = true;
  touch(*this, *rec_);
}
glm::vec3 Rigidbody::angularVelocity() const {
  if (!rec_) return glm::vec3(0.0f);
  if (rec_->hasAngular) return rec_->angular;
  return gl(rec_->body->getAngularVelocity());
}
void Rigidbody::setAngularVelocity(glm::vec3 w) {
  if (!rec_) return;
  rec_->angular = w;
  rec_->hasAngular = true;
  touch(*this, *rec_);
}
bool Rigidbody::isSleeping() const { return rec_ && rec_->inWorld && !rec_->body->isActive(); }
void Rigidbody::wakeUp() {
  if (!rec_) return;
  // The argument forces activation, which Bullet would otherwise refuse for static and kinematic
  // bodies.
  rec_->body->activate(true);
  touch(*this, *rec_);
}

}  // namespace ys
