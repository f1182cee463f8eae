/*
 * Draws a particle system with a fixed pool of small spheres. `onStart` tunes the system and
 * creates the pool once, all hidden; `onLateUpdate` then matches sphere to particle by index, so
 * no objects are created during play.
 */
#include "actors/particle_effect.h"

#include "platform/core/reflection.h"
#include "platform/physics/particle_system.h"
#include "platform/render/mesh_renderer.h"

namespace ys {

YS_COMPONENT(ParticleEffect, t) {
  t.field("kind", &ParticleEffect::kind);
  t.field("shown", &ParticleEffect::shown);
  t.field("size", &ParticleEffect::size);
}

void ParticleEffect::onStart() {
  ParticleSystem& ps = deref(getComponent<ParticleSystem>());
  const bool fire = kind == "fire";
  // Only fire changes the particle system here. Water keeps the settings it has, and an unknown
  // kind is logged and then drawn in the water colour.
  if (fire) {
    ps.gravityScale = -0.3f;
    ps.speed = 1.5f;
    ps.spread = 35.0f;
    ps.lifetime = 1.2f;
    ps.direction = {0, 1, 0};
  } else if (kind != "water") {
    log::error("ParticleEffect on '{}': kind '{}' is neither water nor fire", gameObject().path(), kind);
  }
  const glm::vec4 colour = fire ? glm::vec4(1.0f, 0.45f, 0.08f, 1) : glm::vec4(0.55f, 0.75f, 1.0f, 1);
  for (int i = 0; i < shown; ++i) {
    SceneObject& d = engine().createObject("drop" + std::to_string(i), &gameObject());
    d.transform().setLocalScale(glm::vec3(size));
    auto& r = d.addComponent<MeshRenderer>();
    r.setMesh("sphere");
    r.setColor(colour);
    r.castShadows = false;
    d.setActive(false);
    drops_.push_back(&d);
  }
}

void ParticleEffect::onLateUpdate() {
  const auto& live = deref(getComponent<ParticleSystem>()).particles();
  for (size_t i = 0; i < drops_.size(); ++i) {
    SceneObject* d = drops_[i].get();
    if (!d) continue;
    // With 40 drops and 12 live particles, drops 0 to 11 show and the rest hide; with 60 live, the
    // last 20 are not drawn.
    const bool on = i < live.size();
    // Placed before it is activated, so a drop does not appear at its old position.
    if (on) d->transform().setPosition(live[i].position);
    if (d->activeSelf() != on) d->setActive(on);
  }
}

}  // namespace ys
