/*
 * Builds the ground and the boxes that stand in a physics world: each helper creates an object in
 * the given engine, tags it, attaches its collider and hands back a reference to it.
 */
#include "platform/physics/physics_fixture.h"

namespace ys::test {

SceneObject& makeGround(Engine& e, const std::string& tag) {
  SceneObject& g = e.createObject("ground");
  g.setTag(tag);
  g.addComponent<GroundCollider>();
  return g;
}

SceneObject& makeBox(Engine& e, const std::string& name, glm::vec3 at, glm::vec3 size, float mass,
                     const std::string& tag, bool trigger) {
  SceneObject& o = e.createObject(name);
  o.setTag(tag);
  o.transform().setPosition(at);
  auto& box = o.addComponent<BoxCollider>();
  box.size = size;
  box.isTrigger = trigger;
  if (mass > 0) o.addComponent<Rigidbody>().mass = mass;
  return o;
}

}  // namespace ys::test
