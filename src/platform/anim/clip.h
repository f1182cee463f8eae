#pragma once
// Keyframed clips and the pose sampler that plays them on an object's bones.
//
// A clip holds one track per bone: position, rotation and scale keys in the bone's local space,
// interpolated linearly (rotations by slerp). A bone is an object below the animated object
// (or the object itself), named by the track; "" names the animated object. Models loaded from
// files feed clips of the same shape, so primitives and skinned models animate alike.
//
// Clip files (content/anim/NAME.json) and inline clip lists share one form:
//   {"clips": [{"name": "walk", "length": 1.0, "loop": true,
//               "tracks": [{"bone": "legL", "rotation": [[0, [20, 0, 0]], [0.5, [-20, 0, 0]]],
//                           "position": [[0, [0, 1, 0]]], "scale": [[0, [1, 1, 1]]]}]}]}
// Rotation keys are Euler degrees as the transform uses them. A scene field of type ClipSet is
// either a file path ("anim/goat.json"), a model file whose own clips it takes ("models/worker.glb",
// see model_clips.h), or the inline list; a malformed clip is a load error.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

struct AnimationClip {
  template <class V>
  struct Key {
    float time;
    V value;
  };
  struct Track {
    std::string bone;
    std::vector<Key<glm::vec3>> position;
    std::vector<Key<glm::quat>> rotation;
    std::vector<Key<glm::vec3>> scale;
  };
  std::string name;
  float length = 1.0f;
  bool loop = true;
  std::vector<Track> tracks;

  // Throws FieldError naming the clip and what is wrong.
  static AnimationClip fromJson(const Json& j);
};

using ClipSet = std::vector<std::shared_ptr<const AnimationClip>>;
const AnimationClip* findClip(const ClipSet& set, std::string_view name);
// Reads a clip file under the content folder (cached by path); throws FieldError.
ClipSet loadClipFile(const std::string& relativePath);

template <>
struct FieldCodec<ClipSet> {
  static void read(ClipSet& v, const Json& j, LoadContext& ctx);
  static Json write(const ClipSet& v);
};

// Binds clips to the bones under a root and writes blended poses. Bones a clip does not touch
// keep the pose they had when first bound (their rest pose) while that clip plays.
class PoseSampler {
 public:
  // Wraps or clamps a clip time the way the clip plays it.
  static float clipTime(const AnimationClip& clip, float t);
  // Writes clip `a` at time ta, blended toward clip `b` at tb by weight wb (0: only a). Either
  // may be null (the rest pose stands in).
  void apply(SceneObject& root, const AnimationClip* a, float ta, const AnimationClip* b, float tb, float wb);
  // Forgets bindings (bones were added or renamed).
  void rebind() { bones_.clear(); }

 private:
  struct Bone {
    std::string name;
    Ref<SceneObject> object;
    glm::vec3 restPosition;
    glm::quat restRotation;
    glm::vec3 restScale;
  };
  struct Local {
    glm::vec3 p;
    glm::quat r;
    glm::vec3 s;
  };
  Bone* bone(SceneObject& root, const std::string& name);
  void sample(const AnimationClip& clip, float t, SceneObject& root, std::vector<Local>& out);
  std::vector<Bone> bones_;
  std::vector<Local> poseA_, poseB_;
};

// The object named `name` at or below `root` (depth first), or nullptr.
SceneObject* findDescendant(SceneObject& root, std::string_view name);

}  // namespace ys
