/*
 * Keeps Bullet's objects matched to the scene's colliders, bodies and joints, in both directions.
 * applyPending() does the structural work: place() makes a collider a body's member or gives it an
 * object of its own, and rebuild() assembles a changed body's compound shape and adds the body to
 * the world. scanColliders() and syncBodies() carry component changes, poses and queued forces
 * into Bullet, writeBack() returns the poses Bullet moved, and checkJoints() reads the joint loads
 * the step left behind. Dirty flags, change stamps and last known poses keep the work to what has
 * changed.
 */
#include <glm/gtc/constants.hpp>

#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_records.h"

// Placing colliders, bodies and joints in Bullet's world, and keeping poses in step with it.
namespace ys {

ColliderRec* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() == kBodyObject) {
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->members.empty()) return nullptr;
    // rebuild() adds child shapes in the order of members, so Bullet's child index is also the
    // member index. An index out of range falls back to the first member.
    if (childIndex < 0 || childIndex >= static_cast<int>(b->members.size())) return b->members[0];
    return b->members[static_cast<size_t>(childIndex)];
  }
  return nullptr;
}

BodyRec* PhysicsWorld::Impl::nearestBodyRec(const Collider& c) {
  // A plane never joins a body, even beneath a Rigidbody, so it stays an object of its own.
  if (c.shape().kind == ShapeDesc::Plane) return nullptr;
  for (const SceneObject* o = &c.gameObject(); o; o = o->transform().parent())
    for (auto* rb : o->getComponents<Rigidbody>())
      if (rb->rec_) return rb->rec_;
  return nullptr;
}

// The topmost body over a collider: colliders under one share their vehicle.
BodyRec* PhysicsWorld::Impl::rootOf(const ColliderRec& c) {
  // Solid members know their body; triggers and static colliders rely on near, which
  // applyPending() fills in.
  if (c.body) return c.body->root;
  return c.near ? c.near->root : nullptr;
}

// Only lifts the body out of the world; the Bullet object survives. The dirty marks make
// applyPending() rebuild it and add it again.
void PhysicsWorld::Impl::takeOutOfWorld(BodyRec& b) {
  if (!b.inWorld) return;
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
  b.dirty = true;
  dirty = true;
}

// pairs caches object pointers, and place() may have replaced the objects behind them.
void PhysicsWorld::Impl::refreshPairs() {
  for (auto& p : pairs) {
    p.oa = p.a->obj;
    p.ob = p.b->obj;
  }
}

void PhysicsWorld::Impl::unignore(ColliderRec& r) {
  // Each pair was marked on both objects. The body can outlive the collider's own object, so a
  // mark left on it would point at freed memory.
  for (btRigidBody* b : r.ignoring) {
    r.own->setIgnoreCollisionCheck(b, false);
    b->setIgnoreCollisionCheck(r.own.get(), false);
  }
  r.ignoring.clear();
}

// A trigger riding on a vehicle never reports the vehicle: Bullet need not even test them.
void PhysicsWorld::Impl::ignoreOwnVehicle(ColliderRec& r) {
  // Old marks go first, even if no new ones follow, so repeated calls leave no duplicates and no
  // marks from a former vehicle.
  unignore(r);
  BodyRec* root = rootOf(r);
  if (!r.own || !r.trigger || !root) return;
  for (auto& b : bodies)
    if (b->root == root) {
      r.own->setIgnoreCollisionCheck(b->body.get(), true);
      b->body->setIgnoreCollisionCheck(r.own.get(), true);
      r.ignoring.push_back(b->body.get());
    }
}

void PhysicsWorld::Impl::detach(ColliderRec& r) {
  r.obj = nullptr;
  if (r.own) unignore(r);
  if (r.own) {
    world.removeCollisionObject(r.own.get());
    r.own.reset();
  }
  if (r.body) {
    // The body comes out before its member goes, since its compound shape still points at that
    // member's shape, which place() frees next.
    takeOutOfWorld(*r.body);
    auto& m = r.body->members;
    m.erase(std::remove(m.begin(), m.end(), &r), m.end());
    r.body = nullptr;
  }
}

void PhysicsWorld::Impl::place(ColliderRec& r) {
  watchDirty = true;
  detach(r);
  r.shape.reset();
  Collider& c = *r.c;
  r.trigger = c.isTrigger;
  r.dirty = false;
  r.scale = c.transform().lossyScale();
  r.shape = makeShape(c.shape(), r.scale);
  // Only solid colliders join a body; its compound shape is made later, in rebuild(), once every
  // dirty collider has been placed.
  BodyRec* body = r.trigger ? nullptr : nearestBodyRec(c);
  if (body) {
    takeOutOfWorld(*body);
    body->members.push_back(&r);
    r.body = body;
    r.obj = body->body.get();
    return;
  }
  r.own = std::make_unique<btCollisionObject>();
  r.obj = r.own.get();
  r.own->setCollisionShape(r.shape.get());
  r.own->setUserIndex(kColliderObject);
  r.own->setUserPointer(&r);
  r.own->setFriction(c.friction);
  r.own->setRestitution(c.bounciness);
  r.own->setWorldTransform(colliderPose(c));
  worldPose(c.transform(), r.lastPos, r.lastRot);
  r.lastStamp = c.transform().changeStamp();
  if (r.trigger) {
    r.own->setCollisionFlags(r.own->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Triggers keep reporting whatever sleeps next to them.
    r.own->setActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(r.own.get(), kTriggerGroup, btBroadphaseProxy::AllFilter);
  } else {
    r.own->setCollisionFlags(r.own->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    // Asleep, so that Bullet neither refreshes its bounds nor tests it against sleepers.
    r.own->setActivationState(ISLAND_SLEEPING);
    // Leaving out the static group keeps static colliders from pairing with one another or with
    // kinematic bodies.
    world.addCollisionObject(r.own.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  }
}

void PhysicsWorld::Impl::applyMass(BodyRec& b, const btCollisionShape* shape) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  b.mass = rb.mass;
  if (b.kinematic != rb.isKinematic) kinematicsDirty = true;
  b.kinematic = rb.isKinematic;
  b.freeze = rb.freezeRotation;
  if (rb.isKinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    btScalar m = std::max(0.001f, rb.mass);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(m, inertia);
    // An empty shape yields no useful inertia, so the mass stands in: a body of mass 2 gets (2, 2,
    // 2) and can still be turned.
    if (shape == &b.empty) inertia = btVector3(m, m, m);
    body.setMassProps(m, inertia);
    body.setAngularFactor(rb.freezeRotation ? 0 : 1);
    // setActivationState() does not leave DISABLE_DEACTIVATION, so without the forced change a
    // body that was once kinematic could not sleep.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  }
  body.updateInertiaTensor();
}

void PhysicsWorld::Impl::applyGravity(BodyRec& b, glm::vec3 g) {
  b.gravity = b.rb->useGravity;
  btRigidBody& body = *b.body;
  if (b.gravity) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(bt(g));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
}

// The component's switches and mass, where they differ from what Bullet has.
void PhysicsWorld::Impl::applyFlags(BodyRec& b, glm::vec3 g) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (rb.isKinematic != b.kinematic || rb.ignoreVehicles != b.ignoreVehicles) {
    // Bullet fixes groups and activation only when a body is added.
    world.removeRigidBody(&body);
    applyMass(b, body.getCollisionShape());
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    addToWorld(b);
    applyGravity(b, g);
    body.activate(true);
  } else if (rb.mass != b.mass || rb.freezeRotation != b.freeze) {
    applyMass(b, body.getCollisionShape());
    body.activate(true);
  }
  if (rb.useGravity != b.gravity) {
    applyGravity(b, g);
    body.activate(true);
  }
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) applyDamping(b);
}

void PhysicsWorld::Impl::unlist(BodyRec& b) {
  // All four lists hold raw record pointers, so a freed record left in one would be followed
  // later.
  for (auto* list : {&moved, &kinematics, &poked, &visit})
    list->erase(std::remove(list->begin(), list->end(), &b), list->end());
}

void PhysicsWorld::Impl::addToWorld(BodyRec& b) {
  b.ignoreVehicles = b.rb->ignoreVehicles;
  // Reads the flags applyMass() sets, so that call must come first. Kinematic bodies count as
  // static here and do not pair with static colliders.
  const bool still = b.body->isStaticOrKinematicObject();
  int group = still ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter;
  int mask = still ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter : btBroadphaseProxy::AllFilter;
  // Not in the default group, or a body that ignores vehicles would still meet them.
  if (b.vehicle) group = still ? btBroadphaseProxy::StaticFilter | kVehicleGroup : kVehicleGroup;
  if (b.ignoreVehicles) mask &= ~(btBroadphaseProxy::StaticFilter | kVehicleGroup);
  world.addRigidBody(b.body.get(), group, mask);
}

void PhysicsWorld::Impl::applyDamping(BodyRec& b) {
  b.drag = b.rb->drag;
  b.angularDrag = b.rb->angularDrag;
  // The unclamped values are remembered: with drag 3 Bullet gets 1, and applyFlags() still
  // compares 3 with 3 and does not reapply it each tick.
  b.body->setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
}

void PhysicsWorld::Impl::rebuild(BodyRec& b, glm::vec3 g) {
  takeOutOfWorld(b);
  const Transform& bt0 = b.rb->transform();
  glm::vec3 bp = bt0.position();
  glm::quat br = bt0.rotation();
  glm::quat inv = glm::inverse(br);
  auto compound = std::make_unique<btCompoundShape>(b.members.size() > 8);
  for (ColliderRec* m : b.members) {
    btTransform w = colliderPose(*m->c);
    // Child poses are relative to the body: an unrotated body at (10, 0, 0) and a collider at (10,
    // 1, 0) give (0, 1, 0).
    glm::vec3 local = inv * (gl(w.getOrigin()) - bp);
    glm::quat lr = inv * gl(w.getRotation());
    compound->addChildShape(btTransform(bt(lr), bt(local)), m->shape.get());
  }
  btCollisionShape* shape = b.members.empty() ? static_cast<btCollisionShape*>(&b.empty) : compound.get();
  // The body switches to the new shape before the old compound is freed on the next line; moving
  // the unique_ptr leaves the address in shape valid.
  b.body->setCollisionShape(shape);
  b.compound = std::move(compound);
  if (b.members.empty())
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  else
    b.body->setCollisionFlags(b.body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (!b.members.empty()) {
    // A Bullet body has one friction and one restitution, so the first member's values apply to
    // the whole compound.
    b.body->setFriction(b.members[0]->c->friction);
    b.body->setRestitution(b.members[0]->c->bounciness);
  }
  btTransform pose(bt(br), bt(bp));
  b.body->setWorldTransform(pose);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms, so an
  // old one here would read as sudden motion.
  b.body->setInterpolationWorldTransform(pose);
  worldPose(bt0, b.lastPos, b.lastRot);
  b.lastStamp = bt0.changeStamp();
  applyMass(b, shape);
  applyDamping(b);
  addToWorld(b);
  applyGravity(b, g);  // after adding: adding sets the world's gravity
  b.body->activate(true);
  b.inWorld = true;
  b.dirty = false;
}

void PhysicsWorld::Impl::relink() {
  for (auto& b : bodies) {
    // Each body clears its own side of every mark; the other side goes when the loop reaches the
    // other body.
    for (auto* o : b->ignoring) b->body->setIgnoreCollisionCheck(o, false);
    b->ignoring.clear();
    b->root = b.get();
  }
  for (auto& b : bodies) {
    // Bodies under one another (a fork carriage on its forklift) do not push each other.
    for (const SceneObject* o = b->rb->gameObject().transform().parent(); o; o = o->transform().parent())
      for (auto* rb : o->getComponents<Rigidbody>())
        if (rb->rec_ && rb->rec_ != b.get()) {
          // There is no break: higher bodies overwrite lower ones, so root ends as the topmost.
          b->root = rb->rec_;
          b->body->setIgnoreCollisionCheck(rb->rec_->body.get(), true);
          rb->rec_->body->setIgnoreCollisionCheck(b->body.get(), true);
          b->ignoring.push_back(rb->rec_->body.get());
          rb->rec_->ignoring.push_back(b->body.get());
        }
  }
  for (auto& b : bodies)
    while (b->root->root != b->root) b->root = b->root->root;
  linksDirty = false;
}

void PhysicsWorld::Impl::dropJoint(JointRec& j) {
  // The world must let go of the constraint before it is freed. The record stays, so syncBodies()
  // can make the joint again unless it is broken.
  if (j.c) world.removeConstraint(j.c.get());
  j.c.reset();
  j.a = j.b = nullptr;
}

bool PhysicsWorld::Impl::makeJoint(JointRec& r) {
  Joint& j = *r.j;
  // A false return leaves r.c empty, so syncBodies() asks again the next time it runs.
  if (j.broken() || !j.isActiveAndEnabled()) return false;
  Rigidbody* rbA = j.getComponent<Rigidbody>();
  if (!rbA || !rbA->rec_ || !rbA->rec_->inWorld) return false;
  BodyRec* a = rbA->rec_;
  BodyRec* b = nullptr;
  if (j.connectedBody) {
    Rigidbody* rbB = j.connectedBody.get();
    if (!rbB->rec_ || !rbB->rec_->inWorld) return false;
    b = rbB->rec_;
  }
  btRigidBody& A = *a->body;
  btRigidBody& B = b ? *b->body : btTypedConstraint::getFixedBody();
  // Bullet's bodies carry no scale, so the anchor is scaled here.
  btTransform frameA(btQuaternion::getIdentity(), bt(j.anchor * j.transform().lossyScale()));
  // This is the same world frame seen from B, so the joint starts without error and holds the
  // present pose: with A at (0, 2, 0), B at the origin and no rotation or anchor, frameB sits at
  // (0, 2, 0).
  btTransform frameB = B.getWorldTransform().inverse() * A.getWorldTransform() * frameA;
  if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
    glm::vec3 axisA = glm::length(h->axis) > 1e-6f ? glm::normalize(h->axis) : glm::vec3(1, 0, 0);
    btVector3 axisW = A.getWorldTransform().getBasis() * bt(axisA);
    btVector3 axisB = B.getWorldTransform().getBasis().transpose() * axisW;
    auto hinge = std::make_unique<btHingeConstraint>(A, B, frameA.getOrigin(), frameB.getOrigin(), bt(axisA), axisB);
    if (h->useLimits) hinge->setLimit(glm::radians(h->minAngle), glm::radians(h->maxAngle));
    r.c = std::move(hinge);
  } else {
    r.c = std::make_unique<btFixedConstraint>(A, B, frameA, frameB);
  }
  r.c->setJointFeedback(&r.fb);
  r.c->enableFeedback(true);
  // Passing true stops the two joined bodies from colliding with each other.
  world.addConstraint(r.c.get(), true);
  r.a = a;
  r.b = b;
  return true;
}

// The tick.

std::pair<size_t, size_t> PhysicsWorld::slice(size_t n) const {
  // Each slice starts where the previous one ended, so kScanSlices ticks cover every index once
  // while n holds still. With 4 slices and n = 10 the ranges would be [0, 3), [3, 5), [5, 8) and
  // [8, 10).
  const size_t k = ticks_ % kScanSlices;
  return {(k * n + kScanSlices - 1) / kScanSlices, ((k + 1) * n + kScanSlices - 1) / kScanSlices};
}

void PhysicsWorld::scanColliders() {
  Impl& m = *impl_;
  if (m.watchDirty) {
    m.watches.clear();
    m.triggers.clear();
    for (auto& c : m.colliders) {
      Impl::Watch w{&c->c->transform(), c->c, c.get(), c->trigger, c->own != nullptr};
      (c->trigger && c->own ? m.triggers : m.watches).push_back(w);
    }
    m.watchDirty = false;
  }
  auto look = [&](const Impl::Watch& w) {
    if (w.c->isTrigger != w.trigger) {
      w.rec->dirty = true;
      m.dirty = true;
    }
    if (!w.own) return;
    ColliderRec& c = *w.rec;
    const uint64_t stamp = w.t->changeStamp();
    if (stamp == c.lastStamp) return;  // nothing above it has moved
    c.lastStamp = stamp;
    glm::vec3 p;
    glm::quat q;
    worldPose(*w.t, p, q);
    if (p == c.lastPos && q == c.lastRot) return;
    // The scale is the one the shape was made with (a new scale needs refresh()).
    c.own->setWorldTransform(btTransform(bt(q), bt(p + q * (w.c->center * c.scale))));
    // A static object sleeps, so Bullet does not refresh its bounds; without this call they would
    // stay at the old place.
    m.world.updateSingleAabb(c.own.get());
    c.lastPos = p;
    c.lastRot = q;
  };
  for (const Impl::Watch& w : m.triggers) look(w);
  auto [from, to] = slice(m.watches.size());
  for (size_t i = from; i < to; ++i) look(m.watches[i]);
}

void PhysicsWorld::applyPending() {
  Impl& m = *impl_;
  if (!m.dirty) return;
  m.dirty = false;
  // Bodies first, so that colliders placed below find them.
  if (m.linksDirty) m.relink();
  for (auto& c : m.colliders)
    if (c->dirty) m.place(*c);
  if (m.linksDirty) m.relink();
  for (auto& b : m.bodies)
    if (b->dirty || !b->inWorld) m.rebuild(*b, gravity_);
  // Comes before ignoreOwnVehicle(), which finds a trigger's vehicle through near.
  for (auto& c : m.colliders) c->near = Impl::nearestBodyRec(*c->c);
  for (auto& c : m.colliders)
    if (c->own && c->trigger) m.ignoreOwnVehicle(*c);
  m.refreshPairs();
  // Placing and detaching set the flag again, but the bodies they touched were rebuilt above, so
  // nothing is pending.
  m.dirty = false;
}

void PhysicsWorld::syncBodies(double dt) {
  Impl& m = *impl_;
  for (auto& j : m.joints)
    if (!j->c) m.makeJoint(*j);
  if (m.kinematicsDirty) {
    m.kinematics.clear();
    for (auto& b : m.bodies)
      if (b->kinematic) m.kinematics.push_back(b.get());
    m.kinematicsDirty = false;
  }
  // This tick looks at the bodies that moved in the last one, the kinematic ones, those changed
  // through the component, and a slice of the rest (sleepers the game may have moved), in the
  // order they were added.
  std::vector<BodyRec*>& visit = m.visit;
  visit.clear();
  const uint64_t tick = ticks_ + 1;
  auto take = [&](BodyRec* b) {
    // A body may be in several lists; the mark lets it in once. The tick number has one added, so
    // it is not zero even when ticks_ is.
    if (b->visited == tick) return;
    b->visited = tick;
    visit.push_back(b);
  };
  for (BodyRec* b : m.moved) take(b);
  for (BodyRec* b : m.kinematics) take(b);
  for (BodyRec* b : m.poked) take(b);
  m.poked.clear();
  auto [from, to] = slice(m.bodies.size());
  for (size_t i = from; i < to; ++i) take(m.bodies[i].get());
  std::sort(visit.begin(), visit.end(), [](const BodyRec* x, const BodyRec* y) { return x->id < y->id; });
  for (BodyRec* rec : visit) {
    BodyRec& b = *rec;
    btRigidBody& body = *b.body;
    b.poked = false;
    Rigidbody& rb = *b.rb;
    m.applyFlags(b, gravity_);

    const uint64_t stamp = rb.transform().changeStamp();
    glm::vec3 p = b.lastPos;
    glm::quat q = b.lastRot;
    // With the stamp unchanged, a dynamic body's p and q stay equal to the last pose, and the
    // branch for game moves is not taken.
    if (b.kinematic || stamp != b.lastStamp) worldPose(rb.transform(), p, q);
    b.lastStamp = stamp;
    if (b.kinematic) {
      // Set every tick, so that Bullet reads the kinematic body's motion from its last pose.
      btTransform pose(bt(q), bt(p));
      BodyRec* root = b.root;
      if (root != &b && root->inWorld && !root->kinematic) {
        // A part riding on a moving body (a fork carriage) goes where that body will be at the
        // end of this tick, not where it was: a load on it does not lag one tick behind.
        const btRigidBody& carrier = *root->body;
        btTransform ahead;
        btTransformUtil::integrateTransform(carrier.getWorldTransform(), carrier.getLinearVelocity(),
                                            carrier.getAngularVelocity(), static_cast<btScalar>(dt), ahead);
        glm::vec3 rp;
        glm::quat rq;
        worldPose(root->rb->transform(), rp, rq);
        // Moves the part by the carrier's predicted motion: a carrier at x = 5 going 10 per second
        // with dt 0.02 ends at 5.2, so a part at 6 is set to 6.2.
        pose = ahead * btTransform(bt(rq), bt(rp)).inverse() * pose;
      }
      body.setWorldTransform(pose);
      b.lastPos = p;
      b.lastRot = q;
    } else if (p != b.lastPos || q != b.lastRot) {
      // Moved by the game: the body goes there, keeping its velocity.
      btTransform pose(bt(q), bt(p));
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      m.world.updateSingleAabb(&body);
      body.activate(true);
      b.lastPos = p;
      b.lastRot = q;
    }
    if (!b.kinematic) {
      // Velocity is set before impulses are added: velocity 3, then impulse 10 on mass 2, gives 8.
      // In the other order the impulse would be lost.
      if (b.hasVelocity) body.setLinearVelocity(bt(b.velocity));
      if (b.hasAngular) body.setAngularVelocity(bt(b.angular));
      if (b.impulse != glm::vec3(0.0f)) body.applyCentralImpulse(bt(b.impulse));
      if (b.force != glm::vec3(0.0f)) body.applyCentralForce(bt(b.force));
      if (b.carriedImpulse != glm::vec3(0.0f)) {
        body.applyCentralImpulse(bt(b.carriedImpulse));
        body.applyTorqueImpulse(bt(b.carriedTorque));
        body.activate(true);
      }
      if (b.hasVelocity || b.hasAngular || b.impulse != glm::vec3(0.0f) || b.force != glm::vec3(0.0f))
        body.activate(true);
    }
    // Requests are cleared for kinematic bodies too, so none is saved up until the body turns
    // dynamic.
    b.hasVelocity = b.hasAngular = false;
    b.impulse = b.force = glm::vec3(0.0f);
    b.carriedImpulse = b.carriedTorque = glm::vec3(0.0f);
  }
  // Bullet lists anew what it moves in this tick's step.
  for (BodyRec* b : m.moved) b->moved = false;
  m.moved.clear();
}

void PhysicsWorld::writeBack() {
  // Only what Bullet moved, in the order the bodies were added.
  std::vector<BodyRec*>& moved = impl_->moved;
  std::sort(moved.begin(), moved.end(), [](const BodyRec* x, const BodyRec* y) { return x->id < y->id; });
  for (BodyRec* rec : moved) {
    BodyRec& b = *rec;
    if (b.kinematic || !b.inWorld) continue;
    const btTransform& w = b.body->getWorldTransform();
    Transform& t = b.rb->transform();
    if (!t.parent()) {
      // A root body's pose is its local pose: no parent walk, no matrix inverse.
      t.setLocalPosition(gl(w.getOrigin()));
      t.setLocalRotation(gl(w.getRotation()));
      // Read back after writing, along with the stamp, so that the next syncBodies() does not take
      // this write for a move by the game.
      b.lastPos = t.localPosition();
      b.lastRot = t.localRotation();
      b.lastStamp = t.changeStamp();
      continue;
    }
    t.setPosition(gl(w.getOrigin()));
    t.setRotation(gl(w.getRotation()));
    worldPose(t, b.lastPos, b.lastRot);
    b.lastStamp = t.changeStamp();
  }
}

void PhysicsWorld::checkJoints() {
  Impl& m = *impl_;
  for (auto& up : m.joints) {
    JointRec& j = *up;
    if (!j.c) continue;
    // The solver fills fb during the step, so this has to run after it to see the tick's loads.
    float force = glm::length(gl(j.fb.m_appliedForceBodyA));
    float torque = glm::length(gl(j.fb.m_appliedTorqueBodyA));
    j.j->lastForce_ = force;
    j.j->lastTorque_ = torque;
    if (force > j.j->breakForce || torque > j.j->breakTorque) {
      // This flag makes makeJoint() refuse to build the joint again.
      j.j->broken_ = true;
      m.dropJoint(j);
      m.breaks.emplace_back(Ref<Joint>(j.j), force);
    }
  }
}

}  // namespace ys
