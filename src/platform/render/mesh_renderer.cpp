/*
 * Ties a scene object to a mesh and its materials, and lists it with the renderer while enabled.
 * Scene loading throws on an unknown mesh name, while setMesh and setMaterialByName log the
 * problem and keep what was there. Slot 0 may hold a shared material until material() swaps in a
 * private clone, which ownCopy_ records.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/renderer.h"

namespace ys {

YS_COMPONENT(MeshRenderer, t) {
  t.field("mesh", &MeshRenderer::mesh);
  t.field("materials", &MeshRenderer::materials);
  t.field("color", &MeshRenderer::color);
  t.field("castShadows", &MeshRenderer::castShadows);
  t.field("receiveShadows", &MeshRenderer::receiveShadows);
  t.op("setMaterial", &MeshRenderer::setMaterialByName);
  t.op("setMesh", &MeshRenderer::setMesh);
}

void FieldCodec<MeshName>::read(MeshName& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw FieldError("expected a mesh name, found " + jsonTypeName(j));
  std::string name = j.get<std::string>();
  const Mesh* m = Meshes::find(name);
  if (!m) {
    std::string known;
    for (auto& n : Meshes::names()) known += (known.empty() ? "" : ", ") + n;
    throw FieldError("no mesh '" + name + "' (known: " + known + ")");
  }
  // Assigned only after the lookup succeeds, so a throw leaves the old value. The name is kept as
  // written, "meshes/box" included.
  v.name = name;
  v.mesh = m;
}

MeshRenderer::~MeshRenderer() { delist<Renderer>(*this); }

void MeshRenderer::onEnable() { enlist<Renderer>(*this); }
void MeshRenderer::onDisable() { delist<Renderer>(*this); }

void MeshRenderer::setMesh(const std::string& name) {
  const Mesh* m = Meshes::find(name);
  if (!m) {
    log::error("MeshRenderer on '{}': no mesh '{}'", gameObject().path(), name);
    return;
  }
  mesh.name = name;
  mesh.mesh = m;
}

void MeshRenderer::setMaterialByName(const std::string& name) {
  std::string err;
  auto m = Materials::find(name, &err);
  if (!m) {
    log::error("MeshRenderer on '{}': {}", gameObject().path(), err);
    return;
  }
  setMaterial(m);
}

void MeshRenderer::setMaterialAt(size_t slot, std::shared_ptr<Material> m) {
  if (materials.size() <= slot) materials.resize(slot + 1);
  materials[slot] = std::move(m);
  // The new material may be shared, so the next material() call must clone it before handing it
  // out.
  if (slot == 0) ownCopy_ = false;
}

std::shared_ptr<Material> MeshRenderer::material() {
  if (materials.empty()) materials.push_back(std::make_shared<Material>());
  if (!ownCopy_) {
    // An empty slot gets a plain Material, drawn from then on instead of the mesh's own.
    auto copy = materials[0] ? materials[0]->clone() : std::make_shared<Material>();
    if (!copy->name.empty()) copy->name += " (instance)";
    materials[0] = copy;
    ownCopy_ = true;
  }
  return materials[0];
}

void MeshRenderer::setSkin(std::vector<Ref<SceneObject>> joints, std::vector<glm::mat4> inverseBind) {
  if (joints.size() > kMaxSkinJoints) {
    log::error("MeshRenderer on '{}': a skin of {} joints; at most {} are drawn, the rest stay in place",
               gameObject().path(), joints.size(), kMaxSkinJoints);
    joints.resize(kMaxSkinJoints);
  }
  // Follows the joint cut so both lists end equally long, as appendJointMatrices indexes them
  // together. Missing matrices become identity.
  inverseBind.resize(joints.size(), glm::mat4(1.0f));
  skinJoints_ = std::move(joints);
  inverseBind_ = std::move(inverseBind);
}

// Does not clear out, so a caller gathering several skins must note its size beforehand.
size_t MeshRenderer::appendJointMatrices(std::vector<glm::mat4>& out) const {
  glm::mat4 self = transform().localToWorld();
  for (size_t j = 0; j < skinJoints_.size(); ++j) {
    SceneObject* joint = skinJoints_[j].get();
    out.push_back(joint ? joint->transform().localToWorld() * inverseBind_[j] : self);
  }
  return skinJoints_.size();
}

}  // namespace ys
