#pragma once
// For platform modules built on physics (the vehicle controller) only: reaches the Bullet
// objects behind the components. Game code never includes this header; the .cpp files that do
// include Bullet's own headers themselves.
class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;

namespace ys {

class PhysicsWorld;
class Rigidbody;

namespace bullet {

btDiscreteDynamicsWorld& world(PhysicsWorld& w);
// The body's Bullet object once it has been placed in the world (after a physics tick), else
// nullptr. The pointer stays the same while the component stays enabled.
btRigidBody* body(const Rigidbody& rb);
// True when the object is a trigger, or belongs to the same vehicle as `rb` (its topmost
// body, or a body under it): what the vehicle's own wheel rays must not see.
bool ignoredByRaysOf(const btCollisionObject* object, const Rigidbody& rb);
// Marks the body as a vehicle's chassis, which bodies that ignore vehicles pass through.
void markVehicle(const Rigidbody& rb);

}  // namespace bullet
}  // namespace ys
