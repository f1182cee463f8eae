/*
 * Moves every active particle system forward by one physics tick. stepParticles() first turns the
 * emission rate and any requested burst into new particles, then ages each particle, integrates it
 * and casts a ray along the path it would cover. A hit removes the particle and queues the emitter
 * and the object hit in particleHits; survivors take the new position. Systems enter the world's
 * list on enabling and leave it on disabling, which also discards their particles.
 */
#include "platform/physics/particle_system.h"

#include <glm/gtc/constants.hpp>

#include "platform/physics/physics_records.h"

namespace ys {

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
      // A body is skipped when it shares the emitter's topmost body; with no body above the
      // emitter, no body is skipped.
      if (o->getUserIndex() == kBodyObject)
        return !root || static_cast<const BodyRec*>(o->getUserPointer())->root != root;
      if (o->getUserIndex() == kColliderObject) {
        auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        if (&c->c->gameObject() == emitter) return false;
        // A trigger is never a body's member, so rootOf() finds its vehicle through the nearest
        // body.
        return !root || Impl::rootOf(*c) != root;
      }
      return false;
    }
  };
  glm::vec3 g = gravity_;
  std::vector<ParticleSystem*> systems = m.particles.items();
  for (ParticleSystem* ps : systems) {
    if (!ps->isActiveAndEnabled()) continue;
    const Transform& t = ps->transform();
    int count = ps->burst_;
    ps->burst_ = 0;
    if (ps->emitting) {
      ps->toEmit_ += ps->rate * static_cast<float>(dt);
      int whole = static_cast<int>(ps->toEmit_);
      // The fraction carries over: at rate 20 and dt 0.02 each tick adds 0.4, so the third reaches
      // 1.2, emits one and keeps 0.2.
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
        // spread is the cone's full angle, so a spread of 30 scales the tilt by 15 degrees.
        float tilt = glm::radians(ps->spread * 0.5f) * engine_.random().value();
        float turn = glm::two_pi<float>() * engine_.random().value();
        d = glm::angleAxis(turn, d) * (glm::angleAxis(tilt, side) * d);
      }
      ps->particles_.push_back({t.position(), t.rotation() * d * ps->speed, 0.0f});
    }
    BodyRec* root = nullptr;
    // There is no break on a match: the highest body that has a record is found last, and its root
    // wins.
    for (const SceneObject* o = &ps->gameObject(); o; o = o->transform().parent())
      for (auto* rb : o->getComponents<Rigidbody>())
        if (rb->rec_) root = rb->rec_->root;
    auto& list = ps->particles_;
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      ParticleSystem::Particle p = list[i];
      p.age += static_cast<float>(dt);
      if (p.age > ps->lifetime) continue;
      // Velocity is updated before position, so this tick's gravity already bends the path tested
      // below.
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
      // Survivors slide down over the dead in place; w never passes i, so no unread particle is
      // overwritten.
      list[w++] = p;
    }
    list.resize(w);
  }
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

void ParticleSystem::onEnable() { enlist<PhysicsWorld>(*this); }
void ParticleSystem::onDisable() {
  delist<PhysicsWorld>(*this);
  particles_.clear();
}
ParticleSystem::~ParticleSystem() { delist<PhysicsWorld>(*this); }

}  // namespace ys
