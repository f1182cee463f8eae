/*
 * Keeps one record for each registered collider, body and joint, and runs the fixed tick over
 * them. The add methods create a record and most mark the world dirty; the tick applies those
 * pending changes, steps Bullet, writes poses back and delivers contact events. A component's rec_
 * points at its record, which the lists in Impl own, so a removal must clear that pointer as well
 * as the list entry. Bullet objects lead back to their records through the user index and user
 * pointer, which the ray filter for vehicles reads.
 */
#include "platform/physics/physics_world.h"

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/physics_records.h"

namespace ys {

// Bridge for the vehicle module.

btDiscreteDynamicsWorld& bullet::world(PhysicsWorld& w) { return w.impl().world; }

// Gives null for a body that has no record or is out of the world at the moment, so callers must
// check the result.
btRigidBody* bullet::body(const Rigidbody& rb) {
  BodyRec* r = PhysicsWorld::bodyRecOf(rb);
  return r && r->inWorld ? r->body.get() : nullptr;
}

// Ignores objects without contact response and anything under the same root body as rb, so a
// body's rays do not hit its own parts. A body object is compared by its stored root, a collider
// object through rootOf. When rb has no record, solid objects all count.
bool bullet::ignoredByRaysOf(const btCollisionObject* o, const Rigidbody& rb) {
  if (!o->hasContactResponse()) return true;
  BodyRec* self = PhysicsWorld::bodyRecOf(rb);
  if (!self) return false;
  if (o->getUserIndex() == kBodyObject) return static_cast<const BodyRec*>(o->getUserPointer())->root == self->root;
  if (o->getUserIndex() == kColliderObject) {
    BodyRec* r = PhysicsWorld::Impl::rootOf(*static_cast<const ColliderRec*>(o->getUserPointer()));
    return r == self->root;
  }
  return false;
}

void bullet::markVehicle(const Rigidbody& rb) {
  BodyRec* r = PhysicsWorld::bodyRecOf(rb);
  if (!r || r->vehicle) return;
  r->vehicle = true;
  if (!r->inWorld) return;
  // Bullet pairs a body when it is added, by the groups it had then: added anew, bodies that
  // ignore vehicles drop it. (Marked when its vehicle is built, before it has any contact.)
  PhysicsWorld& w = *r->rb->engine().findSystem<PhysicsWorld>();
  w.impl().world.removeRigidBody(r->body.get());
  w.impl().addToWorld(*r);
  // Adding a body makes Bullet give it the world's gravity, so the body's own gravity setting is
  // applied again after the add.
  w.impl().applyGravity(*r, w.gravity());
}

// PhysicsWorld.

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(bt(gravity_));
  // Only moving objects need their bounds refreshed each tick.
  impl_->world.setForceUpdateAllAabbs(false);
  // Bounds of moving things are stretched ahead of their motion, so that a vehicle driving on
  // does not rebuild its place in the broadphase at every tick.
  impl_->broadphase.setVelocityPrediction(2.0f);
}

// Joints go first because they refer to bodies, then colliders leave their bodies, and bodies
// leave the world last. The rec_ pointers are cleared because a component may outlive the world
// and its methods test rec_ for null. The records themselves are freed with Impl.
PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  for (auto& j : m.joints) {
    m.dropJoint(*j);
    j->j->rec_ = nullptr;
  }
  for (auto& c : m.colliders) {
    m.detach(*c);
    c->c->rec_ = nullptr;
  }
  for (auto& b : m.bodies) {
    m.takeOutOfWorld(*b);
    b->rb->rec_ = nullptr;
  }
  m.particles.clear();
}

physics_detail::BodyRec* PhysicsWorld::bodyRecOf(const Rigidbody& rb) { return rb.rec_; }

void PhysicsWorld::setGravity(glm::vec3 g) {
  gravity_ = g;
  // Bullet's setGravity overwrites the gravity of its active bodies and passes over sleeping ones,
  // so the loop below gives each body in the world its own setting again.
  impl_->world.setGravity(bt(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld) impl_->applyGravity(*b, g);
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

// Exits stay silent from here until the next collider is added or the next tick starts; both clear
// the flag.
void PhysicsWorld::beforeSceneUnload() { impl_->suppressExits = true; }

// Registration.

void PhysicsWorld::add(Collider& c) {
  // Adding a collider twice is harmless, because the first record stays in use.
  if (c.rec_) return;
  Impl& m = *impl_;
  m.suppressExits = false;
  auto r = std::make_unique<ColliderRec>();
  r->c = &c;
  r->id = m.nextId++;
  c.rec_ = r.get();
  m.colliders.push_back(std::move(r));
  m.dirty = m.watchDirty = true;
}

// The order matters: trigger groups are read, the record is detached, its pairs are dropped while
// exits are collected, and the record is erased. Delivery comes last because it reaches other
// components, which may add or remove colliders themselves, and by then the lists are consistent.
void PhysicsWorld::removeCollider(Collider& c, bool notify) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  Impl& m = *impl_;
  // Its trigger pairs' groups, taken while it is still part of its body.
  std::vector<uint64_t> groups;
  for (auto& p : m.pairs)
    if (p.trigger && (p.a == r || p.b == r)) groups.push_back(triggerGroup(*p.a, *p.b));
  m.detach(*r);
  c.rec_ = nullptr;
  // The other side of every trigger it was inside hears the exit now, while both exist,
  // unless another collider of its body is still inside.
  std::vector<std::pair<Ref<Collider>, Contact>> exits;
  auto keep = m.pairs.begin();
  size_t k = 0;
  for (auto& p : m.pairs) {
    if (p.a != r && p.b != r) {
      *keep++ = p;
      continue;
    }
    if (!p.trigger) continue;
    // The first loop filled groups in the order of m.pairs under the same condition, so the k-th
    // trigger pair of r matches groups[k]. The index must advance before the test for silenced
    // exits.
    const uint64_t group = groups[k++];
    if (m.suppressExits || !notify) continue;
    bool stays = std::any_of(m.pairs.begin(), m.pairs.end(), [&](const PairState& q) {
      return q.trigger && q.a != r && q.b != r && triggerGroup(*q.a, *q.b) == group;
    });
    if (stays) continue;
    ColliderRec* other = p.a == r ? p.b : p.a;
    Contact ct;
    ct.collider = Ref<Collider>(&c);
    ct.object = Ref<SceneObject>(&c.gameObject());
    ct.body = Ref<Rigidbody>(c.getComponentInParent<Rigidbody>());
    exits.emplace_back(Ref<Collider>(other->c), ct);
  }
  m.pairs.erase(keep, m.pairs.end());
  auto it = std::find_if(m.colliders.begin(), m.colliders.end(), [&](auto& u) { return u.get() == r; });
  if (it != m.colliders.end()) m.colliders.erase(it);
  m.watchDirty = true;
  for (auto& [receiver, ct] : exits) deliverContact(receiver, ct, ContactHook::Exit);
}

void PhysicsWorld::refreshCollider(Collider& c) {
  if (!c.rec_) return;
  c.rec_->dirty = true;
  impl_->dirty = true;
}

void PhysicsWorld::add(Rigidbody& rb) {
  if (rb.rec_) return;
  Impl& m = *impl_;
  auto r = std::make_unique<BodyRec>();
  r->rb = &rb;
  r->id = m.nextId++;
  // Bullet treats a mass of zero as a static body, so the mass is held at 0.001 or more.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(0.001f, rb.mass), nullptr, &r->empty);
  r->body = std::make_unique<btRigidBody>(info);
  r->body->setUserIndex(kBodyObject);
  r->body->setUserPointer(r.get());
  r->motion.rec = r.get();
  r->motion.moved = &m.moved;
  // Bullet reads the starting pose from the motion state as soon as it is set, so motion.rec must
  // be filled in before this call.
  r->body->setMotionState(&r->motion);
  rb.rec_ = r.get();
  m.poke(*r);
  m.bodies.push_back(std::move(r));
  // Colliders on it and below it now move with it.
  for (auto* c : rb.gameObject().getComponentsInChildren<Collider>(true))
    if (c->rec_) c->rec_->dirty = true;
  m.dirty = m.linksDirty = true;
}

// The record and its Bullet body are freed by the erase near the end, so joints, members and roots
// that point at them are cut loose first. Former members are marked dirty so that the next tick
// places them anew.
void PhysicsWorld::remove(Rigidbody& rb) {
  BodyRec* r = rb.rec_;
  if (!r) return;
  Impl& m = *impl_;
  for (auto& j : m.joints)
    if (j->a == r || j->b == r) m.dropJoint(*j);
  m.takeOutOfWorld(*r);
  m.unlist(*r);
  for (ColliderRec* c : r->members) {
    c->body = nullptr;
    c->obj = nullptr;
    c->dirty = true;
  }
  r->members.clear();
  for (auto& c : m.colliders) {
    if (c->near == r) c->near = nullptr;
    auto& v = c->ignoring;
    if (std::find(v.begin(), v.end(), r->body.get()) != v.end()) {
      // Bullet keeps an exclusion on the object that was told of it, so it is lifted on both sides
      // while both objects exist.
      c->own->setIgnoreCollisionCheck(r->body.get(), false);
      r->body->setIgnoreCollisionCheck(c->own.get(), false);
      v.erase(std::remove(v.begin(), v.end(), r->body.get()), v.end());
    }
  }
  for (auto& b : m.bodies)
    if (b->root == r) b->root = b.get();
  m.refreshPairs();
  for (auto& b : m.bodies)
    for (auto* o : b->ignoring)
      if (o == r->body.get()) b->body->setIgnoreCollisionCheck(o, false);
  rb.rec_ = nullptr;
  auto it = std::find_if(m.bodies.begin(), m.bodies.end(), [&](auto& u) { return u.get() == r; });
  if (it != m.bodies.end()) m.bodies.erase(it);
  for (auto& b : m.bodies)
    b->ignoring.erase(std::remove(b->ignoring.begin(), b->ignoring.end(), nullptr), b->ignoring.end());
  m.dirty = m.linksDirty = true;
}

void PhysicsWorld::add(Joint& j) {
  if (j.rec_) return;
  auto r = std::make_unique<JointRec>();
  r->j = &j;
  j.rec_ = r.get();
  impl_->joints.push_back(std::move(r));
}

void PhysicsWorld::remove(Joint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  impl_->dropJoint(*r);
  j.rec_ = nullptr;
  auto& v = impl_->joints;
  v.erase(std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == r; }));
}

void PhysicsWorld::add(ParticleSystem& p) { impl_->particles.add(p); }

void PhysicsWorld::remove(ParticleSystem& p) { impl_->particles.remove(p); }

// Listeners are kept as plain pointers and not owned, so one must be removed before it is
// destroyed. Adding the same listener twice has no effect.
void PhysicsWorld::addStepListener(PhysicsStepListener* l) {
  auto& v = impl_->listeners;
  if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}

void PhysicsWorld::removeStepListener(PhysicsStepListener* l) {
  auto& v = impl_->listeners;
  v.erase(std::remove(v.begin(), v.end(), l), v.end());
}

void PhysicsWorld::fixedStep(double dt) {
  Impl& m = *impl_;
  m.suppressExits = false;
  scanColliders();
  applyPending();
  syncBodies(dt);
  // Indexed loops stay valid when a listener adds another during its call, which could reallocate
  // the vector under an iterator.
  for (size_t i = 0; i < m.listeners.size(); ++i) m.listeners[i]->beforePhysicsTick(dt);
  // With zero substeps allowed, Bullet takes a single step of exactly dt and leaves out its own
  // time accumulator and interpolation.
  m.world.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
  ++ticks_;
  writeBack();
  for (size_t i = 0; i < m.listeners.size(); ++i) m.listeners[i]->afterPhysicsTick(dt);
  checkJoints();
  collectContacts();
  stepParticles(dt);
  dispatch();
}

void PhysicsWorld::stepBulletOnly(double dt) {
  impl_->world.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
  // Bullet says what it moved as it would in a tick; that bookkeeping is left out here.
  for (BodyRec* b : impl_->moved) b->moved = false;
  impl_->moved.clear();
}

// Queries.

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) const {
  if (glm::length(direction) < 1e-9f || maxDistance <= 0) return std::nullopt;
  glm::vec3 to = origin + glm::normalize(direction) * maxDistance;
  struct Ray : ChildRay {
    using ChildRay::ChildRay;
    // Triggers are filtered before the shape test, so a trigger standing in front of a wall does
    // not hide the wall.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return ClosestRayResultCallback::needsCollision(proxy) &&
             static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
    }
  } ray(bt(origin), bt(to));
  impl_->world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
  if (!ray.hasHit()) return std::nullopt;
  ColliderRec* c = impl_->colliderOf(ray.m_collisionObject, ray.child);
  if (!c) return std::nullopt;
  RaycastHit h;
  h.collider = Ref<Collider>(c->c);
  h.object = Ref<SceneObject>(&c->c->gameObject());
  h.point = gl(ray.m_hitPointWorld);
  h.normal = gl(ray.m_hitNormalWorld);
  // The hit fraction runs from 0 to 1 along the ray: 0.25 of a 40 unit ray gives a distance of 10.
  h.distance = ray.m_closestHitFraction * maxDistance;
  return h;
}

// Folds the raw bytes of 13 numbers per body into the hash by xor and multiply, in list order.
// Poses must match bit for bit to hash alike, and bodies out of the world are skipped.
uint64_t PhysicsWorld::stateHash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (auto& b : impl_->bodies) {
    if (!b->inWorld) continue;
    const btTransform& t = b->body->getWorldTransform();
    btScalar v[13] = {t.getOrigin().x(),
                      t.getOrigin().y(),
                      t.getOrigin().z(),
                      t.getRotation().x(),
                      t.getRotation().y(),
                      t.getRotation().z(),
                      t.getRotation().w(),
                      b->body->getLinearVelocity().x(),
                      b->body->getLinearVelocity().y(),
                      b->body->getLinearVelocity().z(),
                      b->body->getAngularVelocity().x(),
                      b->body->getAngularVelocity().y(),
                      b->body->getAngularVelocity().z()};
    mix(v, sizeof v);
  }
  return h;
}

}  // namespace ys
