#pragma once
// An animator: named boolean, float and integer parameters, a playback speed, and the
// component's enabled flag; reading a parameter never set gives false or 0. Main thread only.
//
// Characters add clips and a small state graph. Each state plays one clip at its own speed;
// transitions leave a state (or any state, "*") for another when all their boolean conditions
// hold, cross-fading over `fade` seconds. The first transition that applies wins; the graph is
// looked at once a frame. Scene fields:
//   "clips": "models/worker.glb" (a model's own clips, or a clip file: see clip.h), "defaultState": "idle",
//   "states": [{"name": "idle", "clip": "idleBreathe", "speed": 1}],
//   "transitions": [{"from": "*", "to": "run", "when": {"isRun": true}, "fade": 0.2}]
//
// The frame: the animator evaluates in its every-frame hook (parameters set earlier in the same
// pass count at once, later ones from the next frame): time advances by game time times
// `speed` (0 halts the pose), the graph is looked at, the pose is written to the bones, and
// then, with `ikPass` on, the hand-goal pass runs: hand goals are cleared, every component of
// the animator's object hears onHandGoalPass(0) and sets them, and the right arm is solved by
// two-bone IK toward its goal, by its weight. After-frame hooks see the finished pose.
//
// Humanoid bones are found by name below the object (fields rightUpperArmBone and so on).
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/core/engine.h"

namespace ys {

struct AnimState {
  std::string name;
  std::string clip;
  float speed = 1.0f;
};

struct AnimTransition {
  std::string from = "*";
  std::string to;
  std::vector<std::pair<std::string, bool>> when;
  float fade = 0.2f;
};

template <>
struct FieldCodec<AnimState> {
  static void read(AnimState& v, const Json& j, LoadContext& ctx);
  static Json write(const AnimState& v) { return Json{{"name", v.name}, {"clip", v.clip}, {"speed", v.speed}}; }
};
template <>
struct FieldCodec<AnimTransition> {
  static void read(AnimTransition& v, const Json& j, LoadContext& ctx);
  static Json write(const AnimTransition& v) { return Json{{"from", v.from}, {"to", v.to}}; }
};

enum class HumanBone { RightUpperArm, RightLowerArm, RightHand };
enum class AvatarIKGoal { RightHand };

class Animator : public Component {
 public:
  float speed = 1.0f;
  ClipSet clips;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::string defaultState;
  bool ikPass = false;
  std::string rightUpperArmBone = "RightUpperArm";
  std::string rightLowerArmBone = "RightLowerArm";
  std::string rightHandBone = "RightHand";

  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  // Playback position in seconds, advanced by game time times `speed` while enabled.
  double playbackTime() const { return playback_; }
  void setSpeed(float s) { speed = s; }

  // Goes to a state (or plays a clip by name when no state has that name), fading over
  // `seconds` (0: at once). Unknown names are logged and change nothing.
  void crossFade(std::string_view stateOrClip, float seconds);
  void play(std::string_view stateOrClip) { crossFade(stateOrClip, 0.0f); }
  void playNamed(std::string name) { play(name); }  // the "play" operation of scenes
  const std::string& currentState() const { return current_.state; }
  const std::string& currentClip() const { return current_.clip; }
  float stateTime() const { return current_.time; }
  bool isFading() const { return fadeLeft_ > 0.0f; }
  // A per-clip speed factor on top of the state's speed and `speed` (1 when never set).
  void setClipSpeed(std::string_view clip, float factor);
  float clipSpeed(std::string_view clip) const;

  // A bone by name at or below the animator's object, or nullptr.
  SceneObject* boneByName(std::string_view name) const;
  SceneObject* getBone(HumanBone bone) const;
  Transform* getBoneTransform(HumanBone bone) const {
    SceneObject* o = getBone(bone);
    return o ? &o->transform() : nullptr;
  }

  // Set during the hand-goal pass; cleared before each pass.
  void setIKPositionWeight(AvatarIKGoal goal, float weight);
  void setIKPosition(AvatarIKGoal goal, glm::vec3 world);
  float ikPositionWeight(AvatarIKGoal) const { return handWeight_; }
  glm::vec3 ikPosition(AvatarIKGoal) const { return handGoal_; }

  void onStart() override;
  void onUpdate() override;

 private:
  struct Playing {
    std::string state;
    std::string clip;
    float stateSpeed = 1.0f;
    float time = 0.0f;
  };
  void enter(const AnimState& s, float fade);
  void advance(Playing& p, float dt);
  void solveHand();

  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, float, std::less<>> clipSpeeds_;
  double playback_ = 0.0;
  Playing current_, previous_;
  float fade_ = 0.0f, fadeLeft_ = 0.0f;
  float handWeight_ = 0.0f;
  glm::vec3 handGoal_{0.0f};
  PoseSampler sampler_;
};

}  // namespace ys
