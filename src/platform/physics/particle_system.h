#pragma once
// Particles: points emitted from the object at `rate` per second along its local `direction`
// (spread over a cone of `spread` degrees), moved under gravity times `gravityScale`, living
// `lifetime` seconds. A particle that meets a collider (triggers only with `hitTriggers`) dies,
// and every component of the emitter's object hears onParticleCollision with the object hit.
// The emitter's own vehicle (its topmost body and everything on it) is never hit.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

class ParticleSystem : public Component {
 public:
  float rate = 20.0f;
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  float speed = 10.0f;
  float spread = 0.0f;
  float gravityScale = 1.0f;
  float lifetime = 2.0f;
  bool emitting = true;
  bool hitTriggers = false;
  int maxParticles = 1000;

  struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
  };

  void onEnable() override;
  void onDisable() override;
  ~ParticleSystem() override;

  void play() { emitting = true; }
  void stop() { emitting = false; }
  // Emits `count` particles at the next physics tick, whether emitting or not.
  void emit(int count) { burst_ += count; }
  void clear() { particles_.clear(); }
  const std::vector<Particle>& particles() const { return particles_; }
  int hitCount() const { return hits_; }

  int32_t physicsSlot = -1;  // its place in the physics world's list

 private:
  friend class PhysicsWorld;
  std::vector<Particle> particles_;
  float toEmit_ = 0.0f;
  int burst_ = 0;
  int hits_ = 0;
};

}  // namespace ys
