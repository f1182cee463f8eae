#include "platform/physics/physics_records.h"

// Contacts compared from tick to tick, and the events they make delivered.
namespace ys {

namespace {

// The body behind a Bullet object when it is a kinematic part riding on a dynamic body.
BodyRec* ridingPart(const btCollisionObject* o) {
  if (o->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  return b->kinematic && b->root != b && b->root->inWorld && !b->root->kinematic ? b : nullptr;
}

// What the other side pressed on a riding part this tick, handed on to the body it rides on.
void carryPush(const btPersistentManifold& man, BodyRec& part, bool partIsBody0) {
  BodyRec& carrier = *part.root;
  const glm::vec3 centre = gl(carrier.body->getCenterOfMassPosition());
  for (int k = 0; k < man.getNumContacts(); ++k) {
    const btManifoldPoint& pt = man.getContactPoint(k);
    if (pt.getDistance() >= kStayMargin || pt.getAppliedImpulse() <= 0) continue;
    // The normal points from body 1 toward body 0, so the push on body 0 is along it.
    glm::vec3 push = gl(pt.m_normalWorldOnB) * pt.getAppliedImpulse() * (partIsBody0 ? 1.0f : -1.0f);
    glm::vec3 at = gl(partIsBody0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
    carrier.carriedImpulse += push;
    carrier.carriedTorque += glm::cross(at - centre, push);
  }
}

// The trigger pairs' groups, sorted: a trigger meets a body as a whole.
std::vector<uint64_t> triggerGroups(const std::vector<PairState>& pairs) {
  std::vector<uint64_t> out;
  for (const PairState& p : pairs)
    if (p.trigger) out.push_back(triggerGroup(*p.a, *p.b));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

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
    if (BodyRec* part = ridingPart(o0); part && !o1->isStaticOrKinematicObject()) {
      carryPush(*man, *part, true);
      m.poke(*part->root);
    }
    if (BodyRec* part = ridingPart(o1); part && !o0->isStaticOrKinematicObject()) {
      carryPush(*man, *part, false);
      m.poke(*part->root);
    }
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
  // A body of several colliders enters a trigger with the first of them and leaves it with the
  // last: one entry and one exit.
  bool triggered = false;
  for (const auto& e : m.events) triggered |= e.kind != Impl::Event::Collide;
  if (triggered) {
    const std::vector<uint64_t> before = triggerGroups(m.pairs), after = triggerGroups(m.next);
    std::vector<uint64_t> entered, left;  // groups told this tick
    auto has = [](const std::vector<uint64_t>& v, uint64_t g) { return std::find(v.begin(), v.end(), g) != v.end(); };
    std::erase_if(m.events, [&](const Impl::Event& e) {
      if (e.kind == Impl::Event::Collide) return false;
      const bool enter = e.kind == Impl::Event::Enter;
      const uint64_t g = triggerGroup(*e.a, *e.b);
      const std::vector<uint64_t>& other = enter ? before : after;  // still touching through another collider
      std::vector<uint64_t>& told = enter ? entered : left;
      if (std::binary_search(other.begin(), other.end(), g) || has(told, g)) return true;
      told.push_back(g);
      return false;
    });
  }
  m.pairs.swap(m.next);
}

// Events.

Contact PhysicsWorld::contactAbout(const physics_detail::ColliderRec& other) const {
  Contact ct;
  ct.collider = Ref<Collider>(other.c);
  ct.object = Ref<SceneObject>(&other.c->gameObject());
  ct.body = Ref<Rigidbody>(other.body ? other.body->rb : other.c->getComponentInParent<Rigidbody>());
  return ct;
}

namespace {

// The one delivery loop of every physics event: each enabled component of `target` hears it,
// inside the engine's guard, while the target stays in the world and `about` (the other object,
// when there is one) does too. A hearer may hide or destroy either of them meanwhile.
template <class Hear>
void deliverTo(SceneObject& target, const SceneObject* about, const char* hook, Hear hear) {
  Ref<SceneObject> keep(&target);
  Ref<SceneObject> other(const_cast<SceneObject*>(about));
  const size_t n = target.components().size();
  for (size_t i = 0; i < n && keep && i < target.components().size(); ++i) {
    if (!liveObject(target)) return;
    if (about && (!other || !liveObject(*other.get()))) return;
    Component* c = target.components()[i].get();
    if (c->enabled()) Engine::guarded(c, hook, [&] { hear(*c); });
  }
}

}  // namespace

void PhysicsWorld::deliverContact(const Ref<Collider>& receiver, const Contact& ct, ContactHook hook) {
  Collider* self = receiver.get();
  if (!self || !self->rec_) return;
  // A contact about an object hidden or destroyed meanwhile is not delivered; an exit is.
  if (hook != ContactHook::Exit && (!ct.object || !liveObject(*ct.object.get()))) return;
  const SceneObject* about = hook == ContactHook::Exit ? nullptr : ct.object.get();
  SceneObject* targets[2] = {&self->gameObject(), nullptr};
  if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
  for (SceneObject* target : targets) {
    if (!target) continue;
    Ref<SceneObject> keep(target);
    switch (hook) {
      case ContactHook::Enter:
        deliverTo(*target, about, "onTriggerEnter", [&](Component& c) { c.onTriggerEnter(ct); });
        break;
      case ContactHook::Exit:
        deliverTo(*target, about, "onTriggerExit", [&](Component& c) { c.onTriggerExit(ct); });
        break;
      case ContactHook::Collide:
        deliverTo(*target, about, "onCollision", [&](Component& c) { c.onCollision(ct); });
        break;
    }
    if (keep && !liveObject(*target)) return;
  }
}

void PhysicsWorld::dispatch() {
  Impl& m = *impl_;
  auto breaks = std::move(m.breaks);
  m.breaks.clear();
  for (auto& [joint, force] : breaks) {
    if (Joint* j = joint.get())
      deliverTo(j->gameObject(), nullptr, "onJointBreak", [f = force](Component& c) { c.onJointBreak(f); });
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
    if (s && hit)
      deliverTo(s->gameObject(), hit, "onParticleCollision", [hit](Component& c) { c.onParticleCollision(*hit); });
  }
}

}  // namespace ys
