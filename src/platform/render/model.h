#pragma once
// Models: glTF 2.0 binaries (.glb) in content/models/, read once and shared by every object that
// shows them. A model is a tree of nodes; each node may carry a mesh with one sub-mesh per
// material, and the model may hold skins (a node's joints with their inverse bind matrices) and
// animation clips (keyed translation, rotation and scale of nodes).
//
// The `Model` component turns a model into scene objects under its own object, node for node. A
// node whose name matches an existing child of the object at the same place in the tree dresses
// that child (it keeps its own transform, colliders and components: `wheelFL`, `mast/forks`);
// other nodes become new child objects with the node's transform. Meshes draw with the model's
// own materials; the renderers are named after nothing and tint nothing.
//
// A file may hold several pieces side by side (loads.glb: "pallet", "packages", ...): `node`
// picks one.
//
// For characters: `clip(name)` and `joint(name)` on the component, `ModelAnimation` to play a clip
// by name (looped or once) onto the node objects, or an animator fed the model's clips (see
// anim/clip.h). A skinned mesh (JOINTS_0 and WEIGHTS_0 on its vertices, a skin on its node) is
// deformed by its joints: its renderer is bound to the joints' scene objects, and each frame every
// vertex moves by the blend of its joints' matrices (the joint's world placement times its inverse
// bind matrix). A skin may have at most kMaxSkinJoints joints; a file with more is refused.
//
// A file that is missing, damaged or cut short is refused with an error naming the file; a scene
// that names it is refused whole.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace ys {

class Picture;

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  const Mesh* mesh = nullptr;                        // null: a node without geometry
  int skin = -1;                                     // a skinned mesh: the skin whose joints move it
  std::vector<std::shared_ptr<Material>> materials;  // one per sub-mesh
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;  // node indices
  std::vector<glm::mat4> inverseBind;
};

struct ClipChannel {
  enum class Path { Translation, Rotation, Scale };
  int node = -1;
  Path path = Path::Translation;
  bool step = false;              // held values, else linear (rotations: spherical)
  std::vector<float> times;       // seconds, rising
  std::vector<glm::vec4> values;  // xyz, or a quaternion as xyzw
};

struct ModelClip {
  std::string name;
  float duration = 0.0f;
  bool loop = true;  // false: played once and held (the file's "extras": {"loop": false})
  std::vector<ClipChannel> channels;
};

class ModelAsset {
 public:
  std::string name;  // "models/forklift.glb"
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // the nodes of the model's scene
  std::vector<ModelSkin> skins;
  std::vector<ModelClip> clips;
  size_t triangles = 0;
  size_t textureBytes = 0;  // decoded RGBA of its pictures

  int findNode(std::string_view nodeName) const;
  const ModelClip* clip(std::string_view clipName) const;
};

namespace Models {
// The model of that name ("models/forklift.glb"), read on first use. nullptr, with the reason
// naming the file in `error`, when it is missing or broken. Thread-safe.
std::shared_ptr<const ModelAsset> load(std::string_view name, std::string* error);
// Reads a model from bytes in memory; `name` is the one its errors give.
std::shared_ptr<const ModelAsset> parse(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error);
// One node of a model and everything under it (an empty `node`: every root, in place) as a single
// mesh, one sub-mesh per material, each
// with that material as its default; registered once as `meshName`. nullptr with the reason in
// `error` when the model or the node is not there. Thread-safe.
const Mesh* flattened(std::string_view model, std::string_view node, const std::string& meshName, std::string* error);
// A picture embedded in a model, by the texture name its materials give ("models/x.glb#0").
std::shared_ptr<const Picture> embeddedPicture(std::string_view textureName);
}  // namespace Models

struct ModelRef {
  std::string name;
  std::shared_ptr<const ModelAsset> asset;
};
template <>
struct FieldCodec<ModelRef> {
  static void read(ModelRef& v, const Json& j, LoadContext&);
  static Json write(const ModelRef& v) { return v.name.empty() ? Json(nullptr) : Json(v.name); }
};

class Model : public Component {
 public:
  ModelRef model;
  // One node of the model (by name) that dresses this object itself: its mesh draws here and
  // its children come under this object. Empty: every root of the model, as children.
  std::string node;
  bool castShadows = true;
  bool receiveShadows = true;

  void onCreate() override;

  // The scene object a node became (nullptr before creation or for a node index out of range).
  SceneObject* nodeObject(int node) const;
  SceneObject* joint(std::string_view nodeName) const { return nodeObject(asset() ? asset()->findNode(nodeName) : -1); }
  const ModelClip* clip(std::string_view name) const { return asset() ? asset()->clip(name) : nullptr; }
  const ModelAsset* asset() const { return model.asset.get(); }
  // Poses the node objects as the clip stands at `seconds`.
  void applyClip(const ModelClip& clip, float seconds);

 private:
  void build();
  std::vector<Ref<SceneObject>> nodes_;
};

// Plays one clip of the `Model` on its object: `clip` by name, `speed`, `loop`. Stops at the
// clip's end when not looping. `play("walk")` switches clips from the start.
class ModelAnimation : public Component {
 public:
  std::string clip;
  float speed = 1.0f;
  bool loop = true;
  bool playing = true;

  void onUpdate() override;
  void play(const std::string& clipName);
  void stop() { playing = false; }
  float position() const { return time_; }

 private:
  float time_ = 0.0f;
};

}  // namespace ys
