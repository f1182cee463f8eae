#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/constants.hpp>

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/joint.h"
#include "platform/physics/particle_system.h"
#include "platform/physics/rigidbody.h"

namespace ys {

namespace physics_detail {

// What a Bullet object's user index says its user pointer is.
enum RecKind : int { kColliderObject = 1, kBodyObject = 2 };

// A contact point farther apart than this ends a contact; a new one starts only when the
// shapes really overlap (distance below 0), so resting contacts do not flicker.
constexpr btScalar kStayMargin = btScalar(0.02);

constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;

struct BodyRec;

struct ColliderRec {
  Collider* c = nullptr;
  uint32_t id = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> own;  // a trigger, or a static solid
  BodyRec* body = nullptr;                 // a solid part of this body's shape
  BodyRec* near = nullptr;                 // the nearest body above it, kept at each change
  const btCollisionObject* obj = nullptr;  // its Bullet object: its own, or its body's
  bool trigger = false;                    // as placed
  bool dirty = true;
  glm::vec3 lastPos{NAN};
  glm::quat lastRot{1, 0, 0, 0};
  uint64_t lastStamp = 0;  // the transform's change stamp when lastPos was taken
  glm::vec3 scale{1.0f};
  std::vector<btRigidBody*> ignoring;  // a trigger's own vehicle, which it never reports
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  uint32_t id = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderRec*> members;  // compound child i is members[i]
  std::vector<const btCollisionObject*> ignoring;
  BodyRec* root = this;  // the topmost body above (or this one): one vehicle
  bool inWorld = false;
  bool dirty = true;
  // State as applied to Bullet.
  float mass = -1;
  bool kinematic = false, gravity = true, freeze = false;
  float drag = -1, angularDrag = -1;
  glm::vec3 lastPos{NAN};
  glm::quat lastRot{1, 0, 0, 0};
  uint64_t lastStamp = 0;  // the transform's change stamp when lastPos was taken
  bool poked = true;       // changed through the component: looked at in the next tick
  // Queued until the next tick.
  glm::vec3 impulse{0.0f}, force{0.0f};
  bool hasVelocity = false, hasAngular = false;
  glm::vec3 velocity{0.0f}, angular{0.0f};
};

struct JointRec {
  Joint* j = nullptr;
  std::unique_ptr<btTypedConstraint> c;
  btJointFeedback fb;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
};

struct PairState {
  uint64_t key;
  ColliderRec* a;
  ColliderRec* b;
  bool trigger;
  // The two Bullet objects, refreshed whenever colliders are placed anew.
  const btCollisionObject* oa;
  const btCollisionObject* ob;
};

}  // namespace physics_detail

using namespace physics_detail;

namespace {

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

bool liveObject(const SceneObject& o) { return o.activeInHierarchy() && !o.isDestroying(); }

std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& d, glm::vec3 scale) {
  glm::vec3 s = glm::abs(scale);
  auto other = [&](int axis) {
    float m = 0;
    for (int i = 0; i < 3; ++i)
      if (i != axis) m = std::max(m, s[i]);
    return m;
  };
  int axis = std::clamp(d.axis, 0, 2);
  switch (d.kind) {
    case ShapeDesc::Box:
      return std::make_unique<btBoxShape>(bt(glm::max(glm::abs(d.size) * s * 0.5f, glm::vec3(0.005f))));
    case ShapeDesc::Sphere:
      return std::make_unique<btSphereShape>(std::max(0.005f, d.radius * std::max({s.x, s.y, s.z})));
    case ShapeDesc::Capsule: {
      float r = std::max(0.005f, d.radius * other(axis));
      float h = std::max(0.0f, d.height * s[axis] - 2 * r);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
    case ShapeDesc::Cylinder: {
      float r = std::max(0.005f, d.radius * other(axis));
      float h = std::max(0.005f, d.height * s[axis] * 0.5f);
      if (axis == 0) return std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
      if (axis == 2) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
      return std::make_unique<btCylinderShape>(btVector3(r, h, r));
    }
    case ShapeDesc::Plane:
      return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
  }
  return nullptr;
}

// An object's world position and rotation in one walk up its parents, without matrices.
void worldPose(const Transform& t, glm::vec3& p, glm::quat& q, glm::vec3* scale = nullptr) {
  const SceneObject* parent = t.parent();
  if (!parent) {
    p = t.localPosition();
    q = t.localRotation();
    if (scale) *scale = t.localScale();
    return;
  }
  glm::vec3 pp, ps;
  glm::quat pq;
  worldPose(parent->transform(), pp, pq, &ps);
  p = pp + pq * (ps * t.localPosition());
  q = pq * t.localRotation();
  if (scale) *scale = ps * t.localScale();
}

// The collider's shape pose in the world.
btTransform colliderPose(const Collider& c) {
  const Transform& t = c.transform();
  glm::quat r = t.rotation();
  glm::vec3 p = t.position() + r * (c.center * t.lossyScale());
  return btTransform(bt(r), bt(p));
}

// The nearest hit of a ray, with the part of a body's shape that was hit.
struct ChildRay : btCollisionWorld::ClosestRayResultCallback {
  ChildRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  int child = -1;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  uint32_t nextId = 1;
  std::vector<std::unique_ptr<ColliderRec>> colliders;  // in the order they were added
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::vector<ParticleSystem*> particles;
  std::vector<PhysicsStepListener*> listeners;
  std::vector<PairState> pairs;  // touching last tick, sorted by key
  bool dirty = false, linksDirty = false, suppressExits = false;
  // What the scan at each tick looks at, side by side so that the loads do not wait on each
  // other; rebuilt when colliders come or go.
  struct Watch {
    const Transform* t;
    const Collider* c;
    ColliderRec* rec;
    bool trigger, own;
  };
  std::vector<Watch> triggers;  // looked at every tick: they may ride on a vehicle
  std::vector<Watch> watches;   // the rest, a slice a tick
  bool watchDirty = true;

  struct Hit {
    uint64_t key;
    ColliderRec* a;  // the manifold's body 0 side
    ColliderRec* b;
    btScalar distance;
    glm::vec3 point, normalOnB;
    float impulse;
  };
  std::vector<Hit> hits;
  std::vector<PairState> next;

  struct Event {
    enum Kind { Enter, Exit, Collide } kind;
    ColliderRec* a;
    ColliderRec* b;
    Hit hit;
  };
  std::vector<Event> events;
  std::vector<std::pair<Ref<Joint>, float>> breaks;
  std::vector<std::pair<Ref<ParticleSystem>, Ref<SceneObject>>> particleHits;

  ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<BodyRec*>(o->getUserPointer());
      if (b->members.empty()) return nullptr;
      if (childIndex < 0 || childIndex >= static_cast<int>(b->members.size())) return b->members[0];
      return b->members[static_cast<size_t>(childIndex)];
    }
    return nullptr;
  }

  static BodyRec* nearestBodyRec(const Collider& c) {
    if (c.shape().kind == ShapeDesc::Plane) return nullptr;
    for (const SceneObject* o = &c.gameObject(); o; o = o->transform().parent())
      for (auto* rb : o->getComponents<Rigidbody>())
        if (rb->rec_) return rb->rec_;
    return nullptr;
  }

  // The topmost body over a collider: colliders under one share their vehicle.
  static BodyRec* rootOf(const ColliderRec& c) {
    if (c.body) return c.body->root;
    return c.near ? c.near->root : nullptr;
  }

  void takeOutOfWorld(BodyRec& b) {
    if (!b.inWorld) return;
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
    b.dirty = true;
    dirty = true;
  }

  void refreshPairs() {
    for (auto& p : pairs) {
      p.oa = p.a->obj;
      p.ob = p.b->obj;
    }
  }

  void unignore(ColliderRec& r) {
    for (btRigidBody* b : r.ignoring) {
      r.own->setIgnoreCollisionCheck(b, false);
      b->setIgnoreCollisionCheck(r.own.get(), false);
    }
    r.ignoring.clear();
  }

  // A trigger riding on a vehicle never reports the vehicle: Bullet need not even test them.
  void ignoreOwnVehicle(ColliderRec& r) {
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

  void detach(ColliderRec& r) {
    r.obj = nullptr;
    if (r.own) unignore(r);
    if (r.own) {
      world.removeCollisionObject(r.own.get());
      r.own.reset();
    }
    if (r.body) {
      takeOutOfWorld(*r.body);
      auto& m = r.body->members;
      m.erase(std::remove(m.begin(), m.end(), &r), m.end());
      r.body = nullptr;
    }
  }

  void place(ColliderRec& r) {
    watchDirty = true;
    detach(r);
    r.shape.reset();
    Collider& c = *r.c;
    r.trigger = c.isTrigger;
    r.dirty = false;
    r.scale = c.transform().lossyScale();
    r.shape = makeShape(c.shape(), r.scale);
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
      world.addCollisionObject(r.own.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
  }

  void applyMass(BodyRec& b, const btCollisionShape* shape) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    b.mass = rb.mass;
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
      if (shape == &b.empty) inertia = btVector3(m, m, m);
      body.setMassProps(m, inertia);
      body.setAngularFactor(rb.freezeRotation ? 0 : 1);
      if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
  }

  void applyGravity(BodyRec& b, glm::vec3 g) {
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
  void applyFlags(BodyRec& b, glm::vec3 g) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic != b.kinematic) {
      // Bullet fixes groups and activation only when a body is added.
      world.removeRigidBody(&body);
      applyMass(b, body.getCollisionShape());
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      world.addRigidBody(&body);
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

  void applyDamping(BodyRec& b) {
    b.drag = b.rb->drag;
    b.angularDrag = b.rb->angularDrag;
    b.body->setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
  }

  void rebuild(BodyRec& b, glm::vec3 g) {
    takeOutOfWorld(b);
    const Transform& bt0 = b.rb->transform();
    glm::vec3 bp = bt0.position();
    glm::quat br = bt0.rotation();
    glm::quat inv = glm::inverse(br);
    auto compound = std::make_unique<btCompoundShape>(b.members.size() > 8);
    for (ColliderRec* m : b.members) {
      btTransform w = colliderPose(*m->c);
      glm::vec3 local = inv * (gl(w.getOrigin()) - bp);
      glm::quat lr = inv * gl(w.getRotation());
      compound->addChildShape(btTransform(bt(lr), bt(local)), m->shape.get());
    }
    btCollisionShape* shape = b.members.empty() ? static_cast<btCollisionShape*>(&b.empty) : compound.get();
    b.body->setCollisionShape(shape);
    b.compound = std::move(compound);
    if (b.members.empty())
      b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    else
      b.body->setCollisionFlags(b.body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!b.members.empty()) {
      b.body->setFriction(b.members[0]->c->friction);
      b.body->setRestitution(b.members[0]->c->bounciness);
    }
    btTransform pose(bt(br), bt(bp));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    worldPose(bt0, b.lastPos, b.lastRot);
    b.lastStamp = bt0.changeStamp();
    applyMass(b, shape);
    applyDamping(b);
    world.addRigidBody(b.body.get());
    applyGravity(b, g);  // after adding: adding sets the world's gravity
    b.body->activate(true);
    b.inWorld = true;
    b.dirty = false;
  }

  void relink() {
    for (auto& b : bodies) {
      for (auto* o : b->ignoring) b->body->setIgnoreCollisionCheck(o, false);
      b->ignoring.clear();
      b->root = b.get();
    }
    for (auto& b : bodies) {
      // Bodies under one another (a fork carriage on its forklift) do not push each other.
      for (const SceneObject* o = b->rb->gameObject().transform().parent(); o; o = o->transform().parent())
        for (auto* rb : o->getComponents<Rigidbody>())
          if (rb->rec_ && rb->rec_ != b.get()) {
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

  void dropJoint(JointRec& j) {
    if (j.c) world.removeConstraint(j.c.get());
    j.c.reset();
    j.a = j.b = nullptr;
  }

  bool makeJoint(JointRec& r) {
    Joint& j = *r.j;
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
    btTransform frameA(btQuaternion::getIdentity(), bt(j.anchor * j.transform().lossyScale()));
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
    world.addConstraint(r.c.get(), true);
    r.a = a;
    r.b = b;
    return true;
  }
};

// ---- bridge for the vehicle module

btDiscreteDynamicsWorld& bullet::world(PhysicsWorld& w) { return w.impl().world; }

btRigidBody* bullet::body(const Rigidbody& rb) {
  BodyRec* r = PhysicsWorld::bodyRecOf(rb);
  return r && r->inWorld ? r->body.get() : nullptr;
}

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

// ---- PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(bt(gravity_));
  // Only moving objects need their bounds refreshed each tick.
  impl_->world.setForceUpdateAllAabbs(false);
  // Bounds of moving things are stretched ahead of their motion, so that a vehicle driving on
  // does not rebuild its place in the broadphase at every tick.
  impl_->broadphase.setVelocityPrediction(2.0f);
}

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
  for (auto* p : m.particles) p->registered_ = false;
}

physics_detail::BodyRec* PhysicsWorld::bodyRecOf(const Rigidbody& rb) { return rb.rec_; }

void PhysicsWorld::setGravity(glm::vec3 g) {
  gravity_ = g;
  impl_->world.setGravity(bt(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld) impl_->applyGravity(*b, g);
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

void PhysicsWorld::beforeSceneUnload() { impl_->suppressExits = true; }

// ---- registration

void PhysicsWorld::addCollider(Collider& c) {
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

void PhysicsWorld::removeCollider(Collider& c, bool notify) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  Impl& m = *impl_;
  m.detach(*r);
  c.rec_ = nullptr;
  // The other side of every trigger it was inside hears the exit now, while both exist.
  std::vector<std::pair<Ref<Collider>, Contact>> exits;
  auto keep = m.pairs.begin();
  for (auto& p : m.pairs) {
    if (p.a != r && p.b != r) {
      *keep++ = p;
      continue;
    }
    if (!p.trigger || m.suppressExits || !notify) continue;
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

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.rec_) return;
  Impl& m = *impl_;
  auto r = std::make_unique<BodyRec>();
  r->rb = &rb;
  r->id = m.nextId++;
  btRigidBody::btRigidBodyConstructionInfo info(std::max(0.001f, rb.mass), nullptr, &r->empty);
  r->body = std::make_unique<btRigidBody>(info);
  r->body->setUserIndex(kBodyObject);
  r->body->setUserPointer(r.get());
  rb.rec_ = r.get();
  m.bodies.push_back(std::move(r));
  // Colliders on it and below it now move with it.
  for (auto* c : rb.gameObject().getComponentsInChildren<Collider>(true))
    if (c->rec_) c->rec_->dirty = true;
  m.dirty = m.linksDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  BodyRec* r = rb.rec_;
  if (!r) return;
  Impl& m = *impl_;
  for (auto& j : m.joints)
    if (j->a == r || j->b == r) m.dropJoint(*j);
  m.takeOutOfWorld(*r);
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

void PhysicsWorld::addJoint(Joint& j) {
  if (j.rec_) return;
  auto r = std::make_unique<JointRec>();
  r->j = &j;
  j.rec_ = r.get();
  impl_->joints.push_back(std::move(r));
}

void PhysicsWorld::removeJoint(Joint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  impl_->dropJoint(*r);
  j.rec_ = nullptr;
  auto& v = impl_->joints;
  v.erase(std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == r; }));
}

void PhysicsWorld::addParticles(ParticleSystem& p) {
  if (p.registered_) return;
  p.registered_ = true;
  impl_->particles.push_back(&p);
}

void PhysicsWorld::removeParticles(ParticleSystem& p) {
  if (!p.registered_) return;
  p.registered_ = false;
  auto& v = impl_->particles;
  v.erase(std::remove(v.begin(), v.end(), &p), v.end());
}

void PhysicsWorld::addStepListener(PhysicsStepListener* l) {
  auto& v = impl_->listeners;
  if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}

void PhysicsWorld::removeStepListener(PhysicsStepListener* l) {
  auto& v = impl_->listeners;
  v.erase(std::remove(v.begin(), v.end(), l), v.end());
}

// ---- the tick

std::pair<size_t, size_t> PhysicsWorld::slice(size_t n) const {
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
  for (auto& c : m.colliders) c->near = Impl::nearestBodyRec(*c->c);
  for (auto& c : m.colliders)
    if (c->own && c->trigger) m.ignoreOwnVehicle(*c);
  m.refreshPairs();
  m.dirty = false;
}

void PhysicsWorld::syncBodies() {
  Impl& m = *impl_;
  for (auto& j : m.joints)
    if (!j->c) m.makeJoint(*j);
  auto [from, to] = slice(m.bodies.size());
  for (size_t i = 0; i < m.bodies.size(); ++i) {
    BodyRec& b = *m.bodies[i];
    btRigidBody& body = *b.body;
    if (!b.poked && !b.kinematic && (i < from || i >= to) && !body.isActive()) continue;
    b.poked = false;
    Rigidbody& rb = *b.rb;
    m.applyFlags(b, gravity_);

    const uint64_t stamp = rb.transform().changeStamp();
    glm::vec3 p = b.lastPos;
    glm::quat q = b.lastRot;
    if (b.kinematic || stamp != b.lastStamp) worldPose(rb.transform(), p, q);
    b.lastStamp = stamp;
    if (b.kinematic) {
      // Set every tick, so that Bullet reads the kinematic body's motion from its last pose.
      body.setWorldTransform(btTransform(bt(q), bt(p)));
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
      if (b.hasVelocity) body.setLinearVelocity(bt(b.velocity));
      if (b.hasAngular) body.setAngularVelocity(bt(b.angular));
      if (b.impulse != glm::vec3(0.0f)) body.applyCentralImpulse(bt(b.impulse));
      if (b.force != glm::vec3(0.0f)) body.applyCentralForce(bt(b.force));
      if (b.hasVelocity || b.hasAngular || b.impulse != glm::vec3(0.0f) || b.force != glm::vec3(0.0f))
        body.activate(true);
    }
    b.hasVelocity = b.hasAngular = false;
    b.impulse = b.force = glm::vec3(0.0f);
  }
}

void PhysicsWorld::writeBack() {
  for (auto& up : impl_->bodies) {
    BodyRec& b = *up;
    if (b.kinematic || !b.body->isActive()) continue;
    const btTransform& w = b.body->getWorldTransform();
    Transform& t = b.rb->transform();
    if (!t.parent()) {
      // A root body's pose is its local pose: no parent walk, no matrix inverse.
      t.setLocalPosition(gl(w.getOrigin()));
      t.setLocalRotation(gl(w.getRotation()));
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
    float force = glm::length(gl(j.fb.m_appliedForceBodyA));
    float torque = glm::length(gl(j.fb.m_appliedTorqueBodyA));
    j.j->lastForce_ = force;
    j.j->lastTorque_ = torque;
    if (force > j.j->breakForce || torque > j.j->breakTorque) {
      j.j->broken_ = true;
      m.dropJoint(j);
      m.breaks.emplace_back(Ref<Joint>(j.j), force);
    }
  }
}

void PhysicsWorld::collectContacts() {
  Impl& m = *impl_;
  m.hits.clear();
  const int n = m.dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
    const int np = man->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    // Bullet did not touch a manifold between two sleepers: their pairs carry over below.
    if (!o0->isActive() && !o1->isActive()) continue;
    // One hit per pair of colliders: the deepest point, and the impulses of all of them.
    Impl::Hit cur{};
    bool have = false;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& pt = man->getContactPoint(k);
      const btScalar d = pt.getDistance();
      if (d >= kStayMargin) continue;
      ColliderRec* a = m.colliderOf(o0, pt.m_index0);
      ColliderRec* b = m.colliderOf(o1, pt.m_index1);
      if (!a || !b || a == b) continue;
      if (have && a == cur.a && b == cur.b) {
        cur.impulse += pt.getAppliedImpulse();
        if (d < cur.distance) {
          cur.distance = d;
          cur.point = gl(pt.getPositionWorldOnB());
          cur.normalOnB = gl(pt.m_normalWorldOnB);
        }
        continue;
      }
      if (have) m.hits.push_back(cur);
      cur = {pairKey(a->id, b->id), a, b, d, gl(pt.getPositionWorldOnB()), gl(pt.m_normalWorldOnB),
             pt.getAppliedImpulse()};
      have = true;
    }
    if (have) m.hits.push_back(cur);
  }
  std::sort(m.hits.begin(), m.hits.end(), [](const Impl::Hit& x, const Impl::Hit& y) {
    return x.key != y.key ? x.key < y.key : x.distance < y.distance;
  });
  m.next.clear();
  m.events.clear();
  size_t prev = 0;
  for (size_t i = 0; i < m.hits.size();) {
    size_t j = i;
    float impulse = 0;
    while (j < m.hits.size() && m.hits[j].key == m.hits[i].key) impulse += m.hits[j++].impulse;
    Impl::Hit h = m.hits[i];  // the deepest point of the pair
    h.impulse = impulse;
    i = j;
    while (prev < m.pairs.size() && m.pairs[prev].key < h.key) ++prev;
    bool was = prev < m.pairs.size() && m.pairs[prev].key == h.key;
    if (h.distance >= 0 && !was) continue;
    if (!liveObject(h.a->c->gameObject()) || !liveObject(h.b->c->gameObject())) continue;
    BodyRec* ra = Impl::rootOf(*h.a);
    if (ra && ra == Impl::rootOf(*h.b)) continue;  // parts of one vehicle
    bool trigger = h.a->trigger || h.b->trigger;
    m.next.push_back({h.key, h.a, h.b, trigger, h.a->obj, h.b->obj});
    if (!was) m.events.push_back({trigger ? Impl::Event::Enter : Impl::Event::Collide, h.a, h.b, h});
  }
  // Pairs of sleepers stand as they were.
  const size_t fresh = m.next.size();
  // (One being destroyed leaves them with an exit when it goes.)
  auto asleep = [](const btCollisionObject* o) { return o && !o->isActive(); };
  for (auto& p : m.pairs)
    if (asleep(p.oa) && asleep(p.ob)) m.next.push_back(p);
  if (m.next.size() != fresh)
    std::inplace_merge(m.next.begin(), m.next.begin() + static_cast<long>(fresh), m.next.end(),
                       [](const PairState& x, const PairState& y) { return x.key < y.key; });
  // Ended overlaps, found by walking both sorted lists.
  size_t k = 0;
  for (auto& p : m.pairs) {
    while (k < m.next.size() && m.next[k].key < p.key) ++k;
    if (k < m.next.size() && m.next[k].key == p.key) continue;
    if (p.trigger) m.events.push_back({Impl::Event::Exit, p.a, p.b, {}});
  }
  m.pairs.swap(m.next);
}

void PhysicsWorld::stepParticles(double dt) {
  Impl& m = *impl_;
  if (m.particles.empty()) return;
  struct Ray : ChildRay {
    using ChildRay::ChildRay;
    const SceneObject* emitter = nullptr;
    BodyRec* root = nullptr;
    bool triggers = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!triggers && !o->hasContactResponse()) return false;
      if (o->getUserIndex() == kBodyObject)
        return !root || static_cast<const BodyRec*>(o->getUserPointer())->root != root;
      if (o->getUserIndex() == kColliderObject) {
        auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        if (&c->c->gameObject() == emitter) return false;
        return !root || Impl::rootOf(*c) != root;
      }
      return false;
    }
  };
  glm::vec3 g = gravity_;
  std::vector<ParticleSystem*> systems = m.particles;
  for (ParticleSystem* ps : systems) {
    if (!ps->isActiveAndEnabled()) continue;
    const Transform& t = ps->transform();
    int count = ps->burst_;
    ps->burst_ = 0;
    if (ps->emitting) {
      ps->toEmit_ += ps->rate * static_cast<float>(dt);
      int whole = static_cast<int>(ps->toEmit_);
      ps->toEmit_ -= static_cast<float>(whole);
      count += whole;
    }
    glm::vec3 dir = glm::length(ps->direction) > 1e-6f ? glm::normalize(ps->direction) : glm::vec3(0, 0, 1);
    for (int i = 0; i < count && static_cast<int>(ps->particles_.size()) < ps->maxParticles; ++i) {
      glm::vec3 d = dir;
      if (ps->spread > 0) {
        // A random direction inside the cone around `dir`.
        glm::vec3 side = std::abs(d.y) < 0.9f ? glm::normalize(glm::cross(d, glm::vec3(0, 1, 0)))
                                              : glm::normalize(glm::cross(d, glm::vec3(1, 0, 0)));
        float tilt = glm::radians(ps->spread * 0.5f) * engine_.random().value();
        float turn = glm::two_pi<float>() * engine_.random().value();
        d = glm::angleAxis(turn, d) * (glm::angleAxis(tilt, side) * d);
      }
      ps->particles_.push_back({t.position(), t.rotation() * d * ps->speed, 0.0f});
    }
    BodyRec* root = nullptr;
    for (const SceneObject* o = &ps->gameObject(); o; o = o->transform().parent())
      for (auto* rb : o->getComponents<Rigidbody>())
        if (rb->rec_) root = rb->rec_->root;
    auto& list = ps->particles_;
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      ParticleSystem::Particle p = list[i];
      p.age += static_cast<float>(dt);
      if (p.age > ps->lifetime) continue;
      p.velocity += g * ps->gravityScale * static_cast<float>(dt);
      glm::vec3 to = p.position + p.velocity * static_cast<float>(dt);
      Ray ray(bt(p.position), bt(to));
      ray.emitter = &ps->gameObject();
      ray.root = root;
      ray.triggers = ps->hitTriggers;
      m.world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
      if (ray.hasHit()) {
        if (ColliderRec* c = m.colliderOf(ray.m_collisionObject, ray.child)) {
          ++ps->hits_;
          m.particleHits.emplace_back(Ref<ParticleSystem>(ps), Ref<SceneObject>(&c->c->gameObject()));
          continue;
        }
      }
      p.position = to;
      list[w++] = p;
    }
    list.resize(w);
  }
}

void PhysicsWorld::fixedStep(double dt) {
  Impl& m = *impl_;
  m.suppressExits = false;
  scanColliders();
  applyPending();
  syncBodies();
  for (size_t i = 0; i < m.listeners.size(); ++i) m.listeners[i]->beforePhysicsTick(dt);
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
}

// ---- events

Contact PhysicsWorld::contactAbout(const physics_detail::ColliderRec& other) const {
  Contact ct;
  ct.collider = Ref<Collider>(other.c);
  ct.object = Ref<SceneObject>(&other.c->gameObject());
  ct.body = Ref<Rigidbody>(other.body ? other.body->rb : other.c->getComponentInParent<Rigidbody>());
  return ct;
}

void PhysicsWorld::deliverContact(const Ref<Collider>& receiver, const Contact& ct, ContactHook hook) {
  Collider* self = receiver.get();
  if (!self || !self->rec_) return;
  SceneObject* targets[2] = {&self->gameObject(), nullptr};
  if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
  for (SceneObject* target : targets) {
    if (!target) continue;
    Ref<SceneObject> keep(target);
    const size_t n = target->components().size();
    for (size_t i = 0; i < n && keep && i < target->components().size(); ++i) {
      if (!liveObject(*target)) return;
      // A contact about an object hidden or destroyed meanwhile is not delivered.
      if (hook != ContactHook::Exit && (!ct.object || !liveObject(*ct.object.get()))) return;
      Component* c = target->components()[i].get();
      if (!c->enabled()) continue;
      switch (hook) {
        case ContactHook::Enter:
          Engine::guarded(c, "onTriggerEnter", [&] { c->onTriggerEnter(ct); });
          break;
        case ContactHook::Exit:
          Engine::guarded(c, "onTriggerExit", [&] { c->onTriggerExit(ct); });
          break;
        case ContactHook::Collide:
          Engine::guarded(c, "onCollision", [&] { c->onCollision(ct); });
          break;
      }
    }
  }
}

void PhysicsWorld::dispatch() {
  Impl& m = *impl_;
  auto breaks = std::move(m.breaks);
  m.breaks.clear();
  for (auto& [joint, force] : breaks) {
    Joint* j = joint.get();
    if (!j || !liveObject(j->gameObject())) continue;
    SceneObject& o = j->gameObject();
    for (size_t i = 0; i < o.components().size(); ++i) {
      Component* c = o.components()[i].get();
      if (c->enabled()) Engine::guarded(c, "onJointBreak", [&, f = force] { c->onJointBreak(f); });
    }
  }
  struct Pending {
    ContactHook hook;
    Ref<Collider> a, b;
    Contact aboutA, aboutB;
  };
  std::vector<Pending> list;
  list.reserve(m.events.size());
  // Exits first, then entries and collisions, each in a fixed order.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& e : m.events) {
      if ((e.kind == Impl::Event::Exit) != (pass == 0)) continue;
      Pending p{e.kind == Impl::Event::Exit    ? ContactHook::Exit
                : e.kind == Impl::Event::Enter ? ContactHook::Enter
                                               : ContactHook::Collide,
                Ref<Collider>(e.a->c), Ref<Collider>(e.b->c), contactAbout(*e.a), contactAbout(*e.b)};
      if (e.kind != Impl::Event::Exit) {
        // Normal points from the other toward the one that hears it.
        p.aboutB.point = p.aboutA.point = e.hit.point;
        p.aboutB.impulse = p.aboutA.impulse = e.hit.impulse;
        p.aboutB.normal = e.hit.normalOnB;
        p.aboutA.normal = -e.hit.normalOnB;
        glm::vec3 va = e.a->body ? gl(e.a->body->body->getLinearVelocity()) : glm::vec3(0.0f);
        glm::vec3 vb = e.b->body ? gl(e.b->body->body->getLinearVelocity()) : glm::vec3(0.0f);
        p.aboutB.relativeVelocity = vb - va;
        p.aboutA.relativeVelocity = va - vb;
      }
      list.push_back(std::move(p));
    }
  m.events.clear();
  for (auto& p : list) {
    deliverContact(p.a, p.aboutB, p.hook);
    deliverContact(p.b, p.aboutA, p.hook);
  }
  auto hits = std::move(m.particleHits);
  m.particleHits.clear();
  for (auto& [ps, other] : hits) {
    ParticleSystem* s = ps.get();
    SceneObject* hit = other.get();
    if (!s || !hit || !liveObject(s->gameObject()) || !liveObject(*hit)) continue;
    SceneObject& o = s->gameObject();
    for (size_t i = 0; i < o.components().size(); ++i) {
      Component* c = o.components()[i].get();
      if (c->enabled() && hit && liveObject(*hit))
        Engine::guarded(c, "onParticleCollision", [&] { c->onParticleCollision(*hit); });
    }
  }
}

// ---- queries

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) const {
  if (glm::length(direction) < 1e-9f || maxDistance <= 0) return std::nullopt;
  glm::vec3 to = origin + glm::normalize(direction) * maxDistance;
  struct Ray : ChildRay {
    using ChildRay::ChildRay;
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
  h.distance = ray.m_closestHitFraction * maxDistance;
  return h;
}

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

// ---- components

namespace {
PhysicsWorld* worldOf(const Component& c) { return c.engine().findSystem<PhysicsWorld>(); }
}  // namespace

void Collider::onEnable() { engine().system<PhysicsWorld>().addCollider(*this); }
void Collider::onDisable() {
  if (auto* w = worldOf(*this)) w->removeCollider(*this);
}
Collider::~Collider() {
  if (rec_)
    if (auto* w = worldOf(*this)) w->removeCollider(*this, false);
}
void Collider::refresh() {
  if (auto* w = worldOf(*this)) w->refreshCollider(*this);
}
void Collider::setTrigger(bool trigger) {
  isTrigger = trigger;
  refresh();
}
Rigidbody* Collider::attachedRigidbody() const {
  for (const SceneObject* o = &gameObject(); o; o = o->transform().parent())
    for (auto* rb : o->getComponents<Rigidbody>())
      if (rb->enabled()) return rb;
  return nullptr;
}

YS_COMPONENT(Rigidbody, t) {
  t.field("mass", &Rigidbody::mass);
  t.field("drag", &Rigidbody::drag);
  t.field("angularDrag", &Rigidbody::angularDrag);
  t.field("useGravity", &Rigidbody::useGravity);
  t.field("isKinematic", &Rigidbody::isKinematic);
  t.field("freezeRotation", &Rigidbody::freezeRotation);
  t.op("setKinematic", &Rigidbody::setKinematic);
  t.op("setUseGravity", &Rigidbody::setUseGravity);
  t.op("setMass", &Rigidbody::setMass);
  t.op("setFreezeRotation", &Rigidbody::setFreezeRotation);
  t.op("setDrag", &Rigidbody::setDrag);
  t.op("wakeUp", &Rigidbody::wakeUp);
}

void Rigidbody::onEnable() { engine().system<PhysicsWorld>().addBody(*this); }
void Rigidbody::onDisable() {
  if (auto* w = worldOf(*this)) w->removeBody(*this);
}
Rigidbody::~Rigidbody() {
  if (rec_)
    if (auto* w = worldOf(*this)) w->removeBody(*this);
}

void Rigidbody::poke() {
  if (!rec_) return;
  rec_->poked = true;
  // Switched at once, so that a body made kinematic stops dead even while the game is paused
  // (no ticks run then).
  if (rec_->inWorld)
    if (auto* w = worldOf(*this)) w->impl().applyFlags(*rec_, w->gravity());
}
void Rigidbody::addImpulse(glm::vec3 impulse) {
  if (!rec_) return;
  rec_->impulse += impulse;
  rec_->poked = true;
}
void Rigidbody::addForce(glm::vec3 force) {
  if (!rec_) return;
  rec_->force += force;
  rec_->poked = true;
}
glm::vec3 Rigidbody::velocity() const {
  if (!rec_) return glm::vec3(0.0f);
  if (rec_->hasVelocity) return rec_->velocity;
  return gl(rec_->body->getLinearVelocity());
}
void Rigidbody::setVelocity(glm::vec3 v) {
  if (!rec_) return;
  rec_->velocity = v;
  rec_->hasVelocity = true;
  rec_->poked = true;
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
  rec_->poked = true;
}
bool Rigidbody::isSleeping() const { return rec_ && rec_->inWorld && !rec_->body->isActive(); }
void Rigidbody::wakeUp() {
  if (!rec_) return;
  rec_->body->activate(true);
  rec_->poked = true;
}

void Joint::onEnable() { engine().system<PhysicsWorld>().addJoint(*this); }
void Joint::onDisable() {
  if (auto* w = worldOf(*this)) w->removeJoint(*this);
}
Joint::~Joint() {
  if (rec_)
    if (auto* w = worldOf(*this)) w->removeJoint(*this);
}

YS_COMPONENT(ParticleSystem, t) {
  t.field("rate", &ParticleSystem::rate);
  t.field("direction", &ParticleSystem::direction);
  t.field("speed", &ParticleSystem::speed);
  t.field("spread", &ParticleSystem::spread);
  t.field("gravityScale", &ParticleSystem::gravityScale);
  t.field("lifetime", &ParticleSystem::lifetime);
  t.field("emitting", &ParticleSystem::emitting);
  t.field("hitTriggers", &ParticleSystem::hitTriggers);
  t.field("maxParticles", &ParticleSystem::maxParticles);
  t.op("play", &ParticleSystem::play);
  t.op("stop", &ParticleSystem::stop);
  t.op("emit", &ParticleSystem::emit);
  t.op("clear", &ParticleSystem::clear);
}

void ParticleSystem::onEnable() { engine().system<PhysicsWorld>().addParticles(*this); }
void ParticleSystem::onDisable() {
  if (auto* w = worldOf(*this)) w->removeParticles(*this);
  particles_.clear();
}
ParticleSystem::~ParticleSystem() {
  if (registered_)
    if (auto* w = worldOf(*this)) w->removeParticles(*this);
}

}  // namespace ys
