#pragma once
// Small worlds for the physics tests: a ground, boxes, and a probe that writes every contact it
// hears as "kind:otherTag".
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/ground_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/test_support.h"

namespace ys::test {

class ContactProbe : public Component {
 public:
  std::vector<std::string> heard;
  std::vector<std::string>* copyTo = nullptr;  // outlives the probe (an object destroyed in a test)
  std::vector<float> breakForces;
  std::vector<std::string> particleHits;
  Contact last;

  void onTriggerEnter(const Contact& c) override { note("enter", c); }
  void onTriggerExit(const Contact& c) override { note("exit", c); }
  void onCollision(const Contact& c) override { note("collide", c); }
  void onJointBreak(float force) override {
    breakForces.push_back(force);
    heard.push_back("break");
  }
  void onParticleCollision(SceneObject& other) override { particleHits.push_back(other.name()); }

 private:
  void note(const char* kind, const Contact& c) {
    last = c;
    heard.push_back(std::string(kind) + ":" + c.object->tag());
    if (copyTo) copyTo->push_back(heard.back());
  }
};

SceneObject& makeGround(Engine& e, const std::string& tag = "ground");
// A box of the given size at `at`; with `mass` > 0 it gets a dynamic Rigidbody.
SceneObject& makeBox(Engine& e, const std::string& name, glm::vec3 at, glm::vec3 size, float mass,
                     const std::string& tag = "Untagged", bool trigger = false);

}  // namespace ys::test
