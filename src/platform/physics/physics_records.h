#pragma once
// Inside the physics module only: the records kept beside each component and Bullet object,
// the converters between our types and Bullet's, and the world's private state. The .cpp
// files of the module share it; nothing outside includes it.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/component_list.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/particle_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace ys {

namespace physics_detail {

// What a Bullet object's user index says its user pointer is.
enum RecKind : int { kColliderObject = 1, kBodyObject = 2 };

// A contact point farther apart than this ends a contact; a new one starts only when the
// shapes really overlap (distance below 0), so resting contacts do not flicker.
constexpr btScalar kStayMargin = btScalar(0.02);

constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
// Chassis of vehicles (marked by the vehicle controller), which a body that ignores vehicles
// passes through.
constexpr int kVehicleGroup = 1 << 6;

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

// Tells the world which bodies Bullet moved in a step: it calls setWorldTransform for the
// bodies that are awake, and for no other.
struct BodyMotion : btMotionState {
  BodyRec* rec = nullptr;
  std::vector<BodyRec*>* moved = nullptr;
  void getWorldTransform(btTransform& t) const override;
  void setWorldTransform(const btTransform&) override;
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
  bool poked = false;      // changed through the component: looked at in the next tick
  bool moved = false;      // on the list of bodies Bullet moved in the last step
  uint64_t visited = 0;    // the tick the pose sync last looked at it
  BodyMotion motion;
  bool vehicle = false;         // a vehicle's chassis
  bool ignoreVehicles = false;  // as added to the world
  // What loads pressed on the kinematic parts riding on this body in the last tick, handed on
  // to it at the next one (world axes, the torque about its centre).
  glm::vec3 carriedImpulse{0.0f}, carriedTorque{0.0f};
  // Queued until the next tick.
  glm::vec3 impulse{0.0f}, force{0.0f};
  bool hasVelocity = false, hasAngular = false;
  glm::vec3 velocity{0.0f}, angular{0.0f};
};

inline void BodyMotion::getWorldTransform(btTransform& t) const { t = rec->body->getWorldTransform(); }
inline void BodyMotion::setWorldTransform(const btTransform&) {
  if (rec->moved) return;
  rec->moved = true;
  moved->push_back(rec);
}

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

inline btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat gl(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

inline uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

// What a trigger pair is told apart by: the trigger and the other side's body as a whole (a
// collider on its own stands for itself).
inline uint64_t triggerGroup(const ColliderRec& a, const ColliderRec& b) {
  auto whole = [](const ColliderRec& c) { return !c.trigger && c.body ? c.body->id : c.id; };
  return pairKey(whole(a), whole(b));
}

inline bool liveObject(const SceneObject& o) { return o.activeInHierarchy() && !o.isDestroying(); }

inline std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& d, glm::vec3 scale) {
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
inline void worldPose(const Transform& t, glm::vec3& p, glm::quat& q, glm::vec3* scale = nullptr) {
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
inline btTransform colliderPose(const Collider& c) {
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

inline PhysicsWorld* worldOf(const Component& c) { return c.engine().findSystem<PhysicsWorld>(); }

}  // namespace physics_detail

using namespace physics_detail;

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
  ComponentList<ParticleSystem> particles{&ParticleSystem::physicsSlot, ListRemoval::Ordered};
  std::vector<PhysicsStepListener*> listeners;
  std::vector<PairState> pairs;  // touching last tick, sorted by key
  // The bodies a tick looks at, so that its cost follows what moves, not what sleeps: those
  // Bullet moved in the last step (in the order they were added), kinematic ones, those
  // changed through the component since; plus a slice of the rest.
  std::vector<BodyRec*> moved, kinematics, poked, visit;
  bool kinematicsDirty = true;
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

  ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const;
  static BodyRec* nearestBodyRec(const Collider& c);
  // The topmost body over a collider: colliders under one share their vehicle.
  static BodyRec* rootOf(const ColliderRec& c);
  void takeOutOfWorld(BodyRec& b);
  void refreshPairs();
  void unignore(ColliderRec& r);
  // A trigger riding on a vehicle never reports the vehicle: Bullet need not even test them.
  void ignoreOwnVehicle(ColliderRec& r);
  void detach(ColliderRec& r);
  void place(ColliderRec& r);
  void applyMass(BodyRec& b, const btCollisionShape* shape);
  void applyGravity(BodyRec& b, glm::vec3 g);
  // The component's switches and mass, where they differ from what Bullet has.
  void applyFlags(BodyRec& b, glm::vec3 g);
  void applyDamping(BodyRec& b);
  // The body is looked at in the next tick.
  void poke(BodyRec& b) {
    if (b.poked) return;
    b.poked = true;
    poked.push_back(&b);
  }
  // Forgets a body leaving the world's lists.
  void unlist(BodyRec& b);
  // Adds the body with the groups its kind and switches ask for.
  void addToWorld(BodyRec& b);
  void rebuild(BodyRec& b, glm::vec3 g);
  void relink();
  void dropJoint(JointRec& j);
  bool makeJoint(JointRec& r);
};

}  // namespace ys
