/*
 * Plays clips on a scene object's bones, driven by a small state graph. Scene data fills the
 * states and transitions through the two codecs, and game code sets parameters that the boolean
 * conditions read. Each update picks at most one transition, moves the playing clip and the one
 * fading out forward, and samples both into a single pose. The arm is solved last, because it
 * bends the pose just written.
 */
#include "platform/anim/animator.h"

#include "platform/anim/two_bone_ik.h"
#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(Animator, t) {
  t.field("speed", &Animator::speed);
  t.field("clips", &Animator::clips);
  t.field("states", &Animator::states);
  t.field("transitions", &Animator::transitions);
  t.field("defaultState", &Animator::defaultState);
  t.field("ikPass", &Animator::ikPass);
  t.field("rightUpperArmBone", &Animator::rightUpperArmBone);
  t.field("rightLowerArmBone", &Animator::rightLowerArmBone);
  t.field("rightHandBone", &Animator::rightHandBone);
  t.op("setSpeed", &Animator::setSpeed);
  t.op("play", &Animator::playNamed);
}

void FieldCodec<AnimState>::read(AnimState& v, const Json& j, LoadContext&) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
    throw FieldError("a state is {\"name\": ..., \"clip\": ..., \"speed\": ...}");
  // The name is read first so that later errors can say which state is at fault. Without "speed"
  // the value already in v stays, 1 for a fresh state.
  v.name = j["name"].get<std::string>();
  v.clip = j.value("clip", std::string());
  if (j.contains("speed")) {
    if (!j["speed"].is_number()) throw FieldError("state '" + v.name + "': \"speed\" must be a number");
    v.speed = j["speed"].get<float>();
  }
}

void FieldCodec<AnimTransition>::read(AnimTransition& v, const Json& j, LoadContext&) {
  if (!j.is_object() || !j.contains("to") || !j["to"].is_string())
    throw FieldError("a transition is {\"from\": ..., \"to\": ..., \"when\": {...}, \"fade\": ...}");
  v.to = j["to"].get<std::string>();
  // A transition without "from" leaves any state.
  v.from = j.value("from", std::string("*"));
  if (j.contains("fade")) {
    if (!j["fade"].is_number() || j["fade"].get<float>() < 0.0f)
      throw FieldError("transition to '" + v.to + "': \"fade\" must be a number of seconds");
    v.fade = j["fade"].get<float>();
  }
  if (j.contains("when")) {
    if (!j["when"].is_object())
      throw FieldError("transition to '" + v.to + "': \"when\" maps parameters to true or false");
    for (auto& [k, val] : j["when"].items()) {
      if (!val.is_boolean())
        throw FieldError("transition to '" + v.to + "': condition '" + k + "' must be true or false");
      v.when.emplace_back(k, val.get<bool>());
    }
  }
}

namespace {
// The maps compare with std::less<>, so find takes the string_view without building a std::string.
template <class M, class V>
V lookup(const M& map, std::string_view name, V fallback) {
  auto it = map.find(name);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

void Animator::setBool(std::string_view name, bool value) { bools_.insert_or_assign(std::string(name), value); }
bool Animator::getBool(std::string_view name) const { return lookup(bools_, name, false); }
void Animator::setFloat(std::string_view name, float value) { floats_.insert_or_assign(std::string(name), value); }
float Animator::getFloat(std::string_view name) const { return lookup(floats_, name, 0.0f); }
void Animator::setInteger(std::string_view name, int value) { ints_.insert_or_assign(std::string(name), value); }
int Animator::getInteger(std::string_view name) const { return lookup(ints_, name, 0); }

bool Animator::hasParameter(std::string_view name) const {
  return bools_.count(name) || floats_.count(name) || ints_.count(name);
}

void Animator::setClipSpeed(std::string_view clip, float factor) {
  clipSpeeds_.insert_or_assign(std::string(clip), factor);
}
float Animator::clipSpeed(std::string_view clip) const { return lookup(clipSpeeds_, clip, 1.0f); }

void Animator::onStart() {
  // Something played before the start is kept; the default state only fills an empty animator.
  if (!defaultState.empty() && current_.state.empty() && current_.clip.empty()) play(defaultState);
}

void Animator::enter(const AnimState& s, float fade) {
  if (fade > 0.0f && !current_.clip.empty()) {
    // The copy must come before current_ is overwritten below. A fade begun during another one
    // fades from current_ alone, and the older clip drops out.
    previous_ = current_;
    fade_ = fadeLeft_ = fade;
  } else {
    fadeLeft_ = 0.0f;
  }
  current_ = Playing{s.name, s.clip, s.speed, 0.0f};
}

void Animator::crossFade(std::string_view name, float seconds) {
  // States win over clips of the same name. A clip played directly has an empty state name, so "*"
  // transitions can still leave it.
  for (const auto& s : states)
    if (s.name == name) return enter(s, seconds);
  if (findClip(clips, name)) return enter(AnimState{"", std::string(name), 1.0f}, seconds);
  log::error("Animator on '{}': no state or clip named '{}'", gameObject().path(), name);
}

SceneObject* Animator::boneByName(std::string_view name) const { return findDescendant(gameObject(), name); }

SceneObject* Animator::getBone(HumanBone bone) const {
  const std::string& n = bone == HumanBone::RightUpperArm   ? rightUpperArmBone
                         : bone == HumanBone::RightLowerArm ? rightLowerArmBone
                                                            : rightHandBone;
  return boneByName(n);
}

void Animator::setIKPositionWeight(AvatarIKGoal, float weight) { handWeight_ = weight; }
void Animator::setIKPosition(AvatarIKGoal, glm::vec3 world) { handGoal_ = world; }

// dt already includes the animator's speed. With dt 0.02, state speed 1.5 and clip factor 2, time
// grows by 0.06.
void Animator::advance(Playing& p, float dt) { p.time += dt * p.stateSpeed * clipSpeed(p.clip); }

void Animator::onUpdate() {
  const float dt = Time::deltaTime() * speed;
  // Counted before the early return, so an animator holding only parameters still has a running
  // playback time.
  playback_ += static_cast<double>(dt);
  if (states.empty() && clips.empty() && !ikPass) return;

  for (const auto& tr : transitions) {
    // Skipping the current state keeps a "*" transition from restarting its target every frame
    // while its conditions hold.
    if (tr.to == current_.state || (tr.from != "*" && tr.from != current_.state)) continue;
    bool ok = true;
    for (const auto& [param, want] : tr.when) ok = ok && getBool(param) == want;
    if (!ok) continue;
    crossFade(tr.to, tr.fade);
    break;
  }

  advance(current_, dt);
  float wPrev = 0.0f;
  if (fadeLeft_ > 0.0f) {
    advance(previous_, dt);
    // Speed 0 holds the fade, and a negative dt cannot lengthen it. With fade 0.2 and dt 0.05,
    // 0.15 is left and the old clip weighs 0.75.
    if (dt > 0.0f) fadeLeft_ = std::max(0.0f, fadeLeft_ - dt);
    wPrev = fade_ > 0.0f ? fadeLeft_ / fade_ : 0.0f;
  }
  const AnimationClip* a = findClip(clips, current_.clip);
  const AnimationClip* b = wPrev > 0.0f ? findClip(clips, previous_.clip) : nullptr;
  if (a || b) sampler_.apply(gameObject(), a, current_.time, b, previous_.time, wPrev);

  if (ikPass) {
    // Only the weight is cleared; the goal position stays. A component must set the weight again
    // on each pass, or solveHand leaves the sampled arm as it is.
    handWeight_ = 0.0f;
    for (const auto& c : gameObject().components()) {
      Component* comp = c.get();
      if (comp->isActiveAndEnabled()) Engine::guarded(comp, "onHandGoalPass", [comp] { comp->onHandGoalPass(0); });
    }
    solveHand();
  }
}

void Animator::solveHand() {
  if (handWeight_ <= 0.0f) return;
  Transform* upper = getBoneTransform(HumanBone::RightUpperArm);
  Transform* lower = getBoneTransform(HumanBone::RightLowerArm);
  Transform* hand = getBoneTransform(HumanBone::RightHand);
  if (!upper || !lower || !hand) return;
  solveTwoBoneIK(*upper, *lower, *hand, handGoal_, handWeight_);
}

}  // namespace ys
