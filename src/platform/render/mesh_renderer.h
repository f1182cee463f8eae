#pragma once
// Draws a mesh with one material per sub-mesh slot. The renderer sees it only while it is
// enabled and its object is shown: objects hidden with their parents are not drawn.
//
// Scene fields: "mesh": "box" (any name of Meshes), "materials": "materials/crate" or a list,
// one per slot (inline {"color": [...]} works too), "color": a tint multiplied with the
// material's colour, "castShadows", "receiveShadows".
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace ys {

// A mesh by name; a scene file naming no such mesh is refused.
struct MeshName {
  std::string name;
  const Mesh* mesh = nullptr;
};
template <>
struct FieldCodec<MeshName> {
  static void read(MeshName& v, const Json& j, LoadContext&);
  static Json write(const MeshName& v) { return v.name.empty() ? Json(nullptr) : Json(v.name); }
};

// The materials of a renderer, one per slot; a scene file may give a single one.
using MaterialList = std::vector<std::shared_ptr<Material>>;

class MeshRenderer : public Component {
 public:
  MeshName mesh;
  MaterialList materials;
  glm::vec4 color{1.0f};
  bool castShadows = true;
  bool receiveShadows = true;

  ~MeshRenderer() override;
  void onEnable() override;
  void onDisable() override;

  void setMesh(const std::string& name);  // unknown names are logged and change nothing
  const Mesh* meshData() const { return mesh.mesh; }

  // Slot 0, by name (an operation scenes and delayed calls can reach).
  void setMaterialByName(const std::string& name);
  void setMaterial(std::shared_ptr<Material> m) { setMaterialAt(0, std::move(m)); }
  void setMaterialAt(size_t slot, std::shared_ptr<Material> m);
  // The shared material of slot 0 (nullptr when none).
  std::shared_ptr<Material> sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
  // This renderer's own copy of slot 0, made on first use; changing it changes no other renderer.
  std::shared_ptr<Material> material();
  const MaterialList& sharedMaterials() const { return materials; }
  void setMaterials(MaterialList list) { materials = std::move(list); }
  void setColor(glm::vec4 c) { color = c; }

  // The material the renderer draws slot `slot` with: its own, else the mesh's (a model's),
  // else nullptr (the mesh's own colour).
  const Material* materialForSlot(size_t slot) const {
    if (slot < materials.size() && materials[slot]) return materials[slot].get();
    const Mesh* m = mesh.mesh;
    return m && slot < m->subMeshes.size() ? m->subMeshes[slot].defaultMaterial.get() : nullptr;
  }

  // A skinned mesh's joints (scene objects, in the skin's order) and their inverse bind matrices;
  // set by Model. A renderer with a skin draws its vertices where their joints put them, and its
  // own placement does not count.
  void setSkin(std::vector<Ref<SceneObject>> joints, std::vector<glm::mat4> inverseBind);
  bool skinned() const { return !skinJoints_.empty() && mesh.mesh && mesh.mesh->skinned(); }
  size_t skinJointCount() const { return skinJoints_.size(); }
  // Appends each joint's skinning matrix (its world placement times its inverse bind matrix): a
  // vertex of the mesh lands at the weighted sum of these applied to it. A joint whose object is
  // gone holds the vertices at the renderer's place. Returns the number appended.
  size_t appendJointMatrices(std::vector<glm::mat4>& out) const;

  int32_t rendererSlot = -1;  // the Renderer's list position

 private:
  bool ownCopy_ = false;
  std::vector<Ref<SceneObject>> skinJoints_;
  std::vector<glm::mat4> inverseBind_;
};

}  // namespace ys
