#pragma once
// Meshes by name: the primitive shapes ("box", "cylinder", "sphere", "capsule", "plane") and the
// composed models ("forklift", "truck", "pallet", "barrel", "car", "figure"). The composed ones
// are the game's models (content/models/*.glb) flattened into one mesh with the models' own
// materials, or, when a model file cannot be read, simple shapes built here. A model's piece
// is also found as "models/loads.glb#packages": that node and its children in one mesh.
// Meshes are built once and live for the whole run; a Mesh pointer never dangles.
//
// Sizes: box 1 m cube, sphere 1 m across, cylinder and capsule 2 m tall and 1 m across, plane
// 10 m square facing +Y; all centred on their origin. Models stand on y = 0 and face +Z.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ys {

class Material;

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;  // baked colour of a model's part; white on the primitives
};

// A range of the index list drawn with one material slot of the renderer.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  // Colour used for this slot when the renderer has no material for it (a model's paint).
  glm::vec4 defaultColor{1.0f};
  // A model's own material for this slot, drawn when the renderer gives none.
  std::shared_ptr<const Material> defaultMaterial;
};

struct Mesh {
  std::string name;
  uint32_t id = 0;  // dense, from 0: the renderer keys its batches and GPU buffers by it
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<SubMesh> subMeshes;
  glm::vec3 boundsCenter{0.0f};
  float boundsRadius = 0.0f;
  // Skinned meshes (a model's): per vertex, four joints of the skin (as numbers) and their
  // weights, adding up to 1. Empty for rigid meshes.
  std::vector<glm::vec4> skinJoints;
  std::vector<glm::vec4> skinWeights;
  bool skinned() const { return !skinJoints.empty(); }
  // Sets the bounds to the sphere about the middle of the vertices' box that holds them all.
  void computeBounds();
};

// The most joints one skin may move; the shaders hold that many joint matrices.
constexpr size_t kMaxSkinJoints = 64;

namespace Meshes {
constexpr size_t kMaxMeshes = 16384;
// The mesh of that name, or nullptr when there is none. Thread-safe.
const Mesh* find(std::string_view name);
// Every mesh by id. Its entries never move; read it on the main thread.
const std::vector<const Mesh*>& all();
// Names a scene file may give (a model's own meshes, "models/x.glb#2", are left out).
std::vector<std::string> names();
// Adds a mesh (a model's) and gives it the next id; nullptr when the list is full. Thread-safe.
const Mesh* add(Mesh mesh);
}  // namespace Meshes

}  // namespace ys
