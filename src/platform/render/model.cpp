/*
 * Turns .glb files into shared model assets and shows and animates them in a scene. The bytes pass
 * through tinygltf, then the free function build converts pictures, materials, meshes, nodes,
 * skins and clips in that order, and registers meshes and pictures only after its checks. Finished
 * models are kept by name in one table behind a mutex; flattened and the field reader both get
 * theirs through load. Model makes scene objects for the asset's nodes once, and ModelAnimation
 * moves those objects by handing a time to applyClip, so a clip has nothing to move until Model
 * has built them.
 */
#include "platform/render/model.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/render/mesh_renderer.h"
#include "platform/ui/picture.h"

namespace ys {

YS_COMPONENT(Model, t) {
  t.field("model", &Model::model);
  t.field("node", &Model::node);
  t.field("castShadows", &Model::castShadows);
  t.field("receiveShadows", &Model::receiveShadows);
}

YS_COMPONENT(ModelAnimation, t) {
  t.field("clip", &ModelAnimation::clip);
  t.field("speed", &ModelAnimation::speed);
  t.field("loop", &ModelAnimation::loop);
  t.field("playing", &ModelAnimation::playing);
  t.op("play", &ModelAnimation::play);
  t.op("stop", &ModelAnimation::stop);
}

// Gives the position in nodes, the same number that children, roots, skin joints and clip channels
// use. With duplicate names the first one wins; -1 means no match.
int ModelAsset::findNode(std::string_view nodeName) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == nodeName) return static_cast<int>(i);
  return -1;
}

// The pointer leads into this asset's own clips list, so it is good only while the asset is alive.
// The first clip of that name wins.
const ModelClip* ModelAsset::clip(std::string_view clipName) const {
  for (const auto& c : clips)
    if (c.name == clipName) return &c;
  return nullptr;
}

namespace {

// One mutex guards both maps. It is not recursive, so code that holds it must not call anything
// that locks it again, and build does lock it.
struct Library {
  std::mutex mutex;
  // The std::less<> comparator lets find take a string_view without first making a string.
  std::map<std::string, std::shared_ptr<const ModelAsset>, std::less<>> models;
  std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures;
};
Library& lib() {
  // Built on first use, so a call made during static initialisation still finds a ready library.
  static Library l;
  return l;
}

// Models can be read with no engine running; the compiled-in folder then stands in for the
// engine's own.
std::filesystem::path contentDir() {
  return Engine::hasCurrent() ? Engine::current().contentDir() : std::filesystem::path(YS_CONTENT_DIR);
}

// Carries the reason a model is refused. It is thrown inside build and its helpers and caught in
// parseAs, which turns it into the error text.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Keeps the encoded bytes; pictures are decoded by the game's own decoder below.
bool keepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                    int size, void*) {
  // Any bytes are accepted here, so a picture in an unreadable format is not refused by the loader
  // but later, when build tries to decode it.
  image->image.assign(bytes, bytes + size);
  image->as_is = true;
  return true;
}

// A .glb carries everything inside: nothing outside the file is ever opened.
bool noFile(const std::string&, void*) { return false; }
std::string sameName(const std::string& p, void*) { return p; }
bool noRead(std::vector<unsigned char>*, std::string* err, const std::string& p, void*) {
  // This text ends up in the loader's error, so the message names the outside file that the model
  // asked for.
  if (err) *err = "refers to an outside file '" + p + "'";
  return false;
}
bool noWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Reads accessor `index` as `n` floats per element (normalised integers become 0..1).
std::vector<float> readFloats(const tinygltf::Model& m, int index, int n, const char* what) {
  if (index < 0 || size_t(index) >= m.accessors.size()) throw LoadError(std::string(what) + ": no such accessor");
  const auto& a = m.accessors[size_t(index)];
  int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  if (comps != n) throw LoadError(std::string(what) + ": expected " + std::to_string(n) + " components");
  std::vector<float> out(a.count * size_t(n), 0.0f);
  if (a.bufferView < 0) return out;  // all zero, as the format says
  if (size_t(a.bufferView) >= m.bufferViews.size()) throw LoadError(std::string(what) + ": no such buffer view");
  const auto& view = m.bufferViews[size_t(a.bufferView)];
  if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size())
    throw LoadError(std::string(what) + ": no such buffer");
  const auto& buf = m.buffers[size_t(view.buffer)].data;
  int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  if (csize <= 0) throw LoadError(std::string(what) + ": unknown component type");
  size_t elem = size_t(csize) * size_t(n);
  // A stride of zero means tightly packed. Positions interleaved with normals have stride 24 but
  // elem 12.
  size_t stride = view.byteStride ? view.byteStride : elem;
  size_t start = view.byteOffset + a.byteOffset;
  // The last element needs only its own bytes, not a full stride: three positions at stride 24 end
  // at start + 24 * 2 + 12, which is start + 60. An empty accessor skips the check, as count - 1
  // would wrap around.
  if (a.count > 0 && (start + stride * (a.count - 1) + elem > view.byteOffset + view.byteLength ||
                      view.byteOffset + view.byteLength > buf.size()))
    throw LoadError(std::string(what) + ": data runs past the end of its buffer");
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = buf.data() + start + stride * i;
    for (int c = 0; c < n; ++c) {
      const unsigned char* q = p + size_t(c) * size_t(csize);
      float v = 0.0f;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
          // memcpy is used because the address inside the buffer need not be aligned for a float.
          std::memcpy(&v, q, 4);
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          v = a.normalized ? float(*q) / 255.0f : float(*q);
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, q, 2);
          v = a.normalized ? float(s) / 65535.0f : float(s);
          break;
        }
        default:
          throw LoadError(std::string(what) + ": unsupported component type");
      }
      out[i * size_t(n) + size_t(c)] = v;
    }
  }
  return out;
}

// Widens 1, 2 or 4 byte indices to 32 bits and checks each against vertexCount, the size of this
// primitive alone. The caller adds the primitive's offset afterwards, so the check must come
// before that.
std::vector<uint32_t> readIndices(const tinygltf::Model& m, int index, size_t vertexCount) {
  // A number past the accessor list makes at() throw std::out_of_range, which parseAs catches
  // along with LoadError.
  const auto& a = m.accessors.at(size_t(index));
  std::vector<uint32_t> out(a.count);
  if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) throw LoadError("indices: no buffer view");
  const auto& view = m.bufferViews[size_t(a.bufferView)];
  if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size()) throw LoadError("indices: no such buffer");
  const auto& buf = m.buffers[size_t(view.buffer)].data;
  int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  if (csize != 1 && csize != 2 && csize != 4) throw LoadError("indices: unsupported component type");
  size_t stride = view.byteStride ? view.byteStride : size_t(csize);
  size_t start = view.byteOffset + a.byteOffset;
  if (a.count > 0 && (start + stride * (a.count - 1) + size_t(csize) > view.byteOffset + view.byteLength ||
                      view.byteOffset + view.byteLength > buf.size()))
    throw LoadError("indices: data runs past the end of its buffer");
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = buf.data() + start + stride * i;
    uint32_t v = 0;
    if (csize == 1)
      v = *p;
    else if (csize == 2) {
      uint16_t s;
      std::memcpy(&s, p, 2);
      v = s;
    } else {
      std::memcpy(&v, p, 4);
    }
    if (v >= vertexCount) throw LoadError("indices: index " + std::to_string(v) + " past the vertex count");
    out[i] = v;
  }
  return out;
}

// Names a texture after its picture, not after the texture's own number, so two textures sharing a
// picture share one entry. In "oak.glb", texture 3 with source 1 becomes "oak.glb#1", the key
// build gives that picture. A negative texture gives an empty name.
std::string textureName(const std::string& model, const tinygltf::Model& m, int texture) {
  if (texture < 0) return {};
  if (size_t(texture) >= m.textures.size()) throw LoadError("material names texture " + std::to_string(texture));
  int source = m.textures[size_t(texture)].source;
  if (source < 0 || size_t(source) >= m.images.size()) throw LoadError("texture without a picture");
  return model + "#" + std::to_string(source);
}

// Converts the parsed file or throws. Later parts rely on earlier ones: primitives look up
// materials, nodes look up meshes, skins and clips check against nodes, and the joint check needs
// both nodes and skins.
std::shared_ptr<const ModelAsset> build(const tinygltf::Model& m, const std::string& name) {
  auto asset = std::make_shared<ModelAsset>();
  asset->name = name;

  // Pictures, decoded once; their names are what the materials' textures give.
  std::vector<std::pair<std::string, std::shared_ptr<const Picture>>> pictures;
  for (size_t i = 0; i < m.images.size(); ++i) {
    const auto& img = m.images[i];
    std::vector<uint8_t> bytes(img.image.begin(), img.image.end());
    std::string err;
    auto pic = Picture::decode(bytes, &err);
    if (!pic) throw LoadError("picture " + std::to_string(i) + " cannot be decoded: " + err);
    // Counted as four bytes per pixel: a 512 by 256 picture adds 524288.
    asset->textureBytes += size_t(pic->width()) * size_t(pic->height()) * 4;
    pictures.emplace_back(name + "#" + std::to_string(i), pic);
  }

  std::vector<std::shared_ptr<Material>> materials;
  for (const auto& gm : m.materials) {
    auto mat = std::make_shared<Material>();
    const auto& pbr = gm.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4) {
      // glTF factors are linear; our material colours are sRGB.
      for (int c = 0; c < 3; ++c) mat->color[c] = std::pow(float(pbr.baseColorFactor[size_t(c)]), 1.0f / 2.2f);
      mat->color.a = float(pbr.baseColorFactor[3]);
    }
    mat->metallic = float(pbr.metallicFactor);
    mat->roughness = float(pbr.roughnessFactor);
    if (gm.emissiveFactor.size() == 3)
      for (int c = 0; c < 3; ++c) mat->emissive[c] = std::pow(float(gm.emissiveFactor[size_t(c)]), 1.0f / 2.2f);
    mat->texture.name = textureName(name, m, pbr.baseColorTexture.index);
    mat->metallicRoughnessTexture.name = textureName(name, m, pbr.metallicRoughnessTexture.index);
    mat->normalTexture.name = textureName(name, m, gm.normalTexture.index);
    mat->normalScale = float(gm.normalTexture.scale);
    mat->emissiveTexture.name = textureName(name, m, gm.emissiveTexture.index);
    // Only BLEND counts as transparent; a MASK material is left with the flag off.
    mat->transparent = gm.alphaMode == "BLEND";
    materials.push_back(mat);
  }
  // Shared by the primitives that name no material, so a change to it would show on all of them.
  auto defaultMaterial = std::make_shared<Material>();

  // Meshes: one of ours per glTF mesh, one sub-mesh per primitive.
  // Meshes join the renderer's list only once the whole model is known to be sound (below).
  std::vector<const Mesh*> meshes;
  std::vector<std::unique_ptr<Mesh>> pending;
  // Has one entry per glTF mesh, giving its place in pending, or SIZE_MAX if it has no vertices.
  // With three meshes of which the second is empty it holds 0, SIZE_MAX, 1. The lists meshes and
  // meshMaterials are also numbered by glTF mesh, while pending has no gaps.
  std::vector<size_t> meshIndex;
  std::vector<std::vector<std::shared_ptr<Material>>> meshMaterials;
  for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
    const auto& gmesh = m.meshes[mi];
    meshIndex.push_back(SIZE_MAX);
    Mesh mesh;
    mesh.name = name + "#" + std::to_string(mi) + (gmesh.name.empty() ? "" : " " + gmesh.name);
    std::vector<std::shared_ptr<Material>> slots;
    for (const auto& prim : gmesh.primitives) {
      std::string where = "mesh '" + gmesh.name + "'";
      if (prim.mode != TINYGLTF_MODE_TRIANGLES) throw LoadError(where + ": only triangles are drawn");
      auto pos = prim.attributes.find("POSITION");
      if (pos == prim.attributes.end()) throw LoadError(where + ": a primitive without positions");
      std::vector<float> p = readFloats(m, pos->second, 3, "positions");
      size_t count = p.size() / 3;
      std::vector<float> n, uv, col;
      if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end())
        n = readFloats(m, it->second, 3, "normals");
      if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
        uv = readFloats(m, it->second, 2, "texture coordinates");
      if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end())
        col = readFloats(m, it->second, 4, "colours");
      std::vector<float> joints, weights;
      auto ji = prim.attributes.find("JOINTS_0"), wi = prim.attributes.find("WEIGHTS_0");
      // Comparing the two "missing" answers refuses a primitive that has exactly one of the pair.
      if ((ji == prim.attributes.end()) != (wi == prim.attributes.end()))
        throw LoadError(where + ": joints without weights, or weights without joints");
      if (ji != prim.attributes.end()) {
        joints = readFloats(m, ji->second, 4, "joints");
        weights = readFloats(m, wi->second, 4, "weights");
      }
      bool skinnedPrim = ji != prim.attributes.end();
      // All primitives of a mesh go into one vertex list, and skinJoints and skinWeights must line
      // up with it entry by entry. Mixing skinned and plain primitives would shift them. The first
      // primitive with vertices decides which kind the mesh is.
      if (!mesh.vertices.empty() && skinnedPrim != mesh.skinned())
        throw LoadError(where + ": some primitives have joints and some have none");
      if ((!n.empty() && n.size() != count * 3) || (!uv.empty() && uv.size() != count * 2) ||
          (!col.empty() && col.size() != count * 4) ||
          (skinnedPrim && (joints.size() != count * 4 || weights.size() != count * 4)))
        throw LoadError(where + ": attributes of different lengths");
      for (size_t v = 0; v < count && skinnedPrim; ++v) {
        glm::vec4 j(joints[v * 4], joints[v * 4 + 1], joints[v * 4 + 2], joints[v * 4 + 3]);
        glm::vec4 w(weights[v * 4], weights[v * 4 + 1], weights[v * 4 + 2], weights[v * 4 + 3]);
        // Adding the four weights lets one isfinite test catch a NaN or an infinity in any of
        // them.
        if (glm::any(glm::lessThan(w, glm::vec4(0.0f))) || !std::isfinite(w.x + w.y + w.z + w.w))
          throw LoadError(where + ": vertex " + std::to_string(v) + " has a negative or broken weight");
        float sum = w.x + w.y + w.z + w.w;
        // Refused before the division below, which would otherwise blow up on a sum at or near
        // zero.
        if (sum <= 1e-6f) throw LoadError(where + ": vertex " + std::to_string(v) + " is weighted to no joint");
        mesh.skinJoints.push_back(j);
        // Weights are scaled to add up to one: 0.5 and 0.25 become about 0.667 and 0.333.
        mesh.skinWeights.push_back(w / sum);
      }
      // Indices in the file start at zero for each primitive. If the first primitive brought 4
      // vertices, index 0 of the second becomes 4. It must be taken before this primitive's
      // vertices are appended.
      auto base = static_cast<uint32_t>(mesh.vertices.size());
      for (size_t v = 0; v < count; ++v) {
        MeshVertex mv;
        mv.position = {p[v * 3], p[v * 3 + 1], p[v * 3 + 2]};
        // Missing attributes get neutral values: a normal pointing up, a zero texture coordinate
        // and white, which leaves the material's colour as it is if the two are multiplied.
        mv.normal = n.empty() ? glm::vec3(0, 1, 0) : glm::vec3(n[v * 3], n[v * 3 + 1], n[v * 3 + 2]);
        mv.uv = uv.empty() ? glm::vec2(0) : glm::vec2(uv[v * 2], uv[v * 2 + 1]);
        mv.color = col.empty() ? glm::vec4(1) : glm::vec4(col[v * 4], col[v * 4 + 1], col[v * 4 + 2], col[v * 4 + 3]);
        mesh.vertices.push_back(mv);
      }
      std::vector<uint32_t> idx;
      if (prim.indices >= 0) {
        idx = readIndices(m, prim.indices, count);
      } else {
        // Without indices the vertices are used in file order, three to a triangle, so they are
        // simply numbered from zero.
        idx.resize(count);
        for (size_t v = 0; v < count; ++v) idx[v] = static_cast<uint32_t>(v);
      }
      if (idx.size() % 3) throw LoadError(where + ": index count not a multiple of three");
      SubMesh sm;
      sm.firstIndex = static_cast<uint32_t>(mesh.indices.size());
      sm.indexCount = static_cast<uint32_t>(idx.size());
      for (uint32_t i : idx) mesh.indices.push_back(base + i);
      mesh.subMeshes.push_back(sm);
      if (prim.material >= 0 && size_t(prim.material) >= materials.size())
        throw LoadError(where + ": no material " + std::to_string(prim.material));
      // Slots grow in step with subMeshes, so slot s is the material of sub-mesh s. flattened
      // depends on that pairing.
      slots.push_back(prim.material >= 0 ? materials[size_t(prim.material)] : defaultMaterial);
      asset->triangles += idx.size() / 3;
    }
    // A mesh without vertices keeps its number but is never registered: meshIndex stays SIZE_MAX,
    // and nodes naming it end up with a null mesh and no materials.
    if (mesh.vertices.empty()) {
      meshes.push_back(nullptr);
      meshMaterials.push_back({});
      continue;
    }
    mesh.computeBounds();
    pending.push_back(std::make_unique<Mesh>(std::move(mesh)));
    // A placeholder; the real pointer is filled in at the end, after the mesh has been registered.
    meshes.push_back(nullptr);
    meshIndex.back() = pending.size() - 1;
    meshMaterials.push_back(std::move(slots));
  }

  // Nodes.
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const auto& gn = m.nodes[i];
    ModelNode node;
    node.name = gn.name.empty() ? "node" + std::to_string(i) : gn.name;
    if (gn.matrix.size() == 16) {
      glm::mat4 mat;
      // glTF and glm both store matrices column by column, so the sixteen numbers copy straight
      // across.
      for (int k = 0; k < 16; ++k) glm::value_ptr(mat)[k] = float(gn.matrix[size_t(k)]);
      node.translation = glm::vec3(mat[3]);
      // The length of each axis column is its scale, and the column divided by that length is the
      // turned axis. A first column of (0, 0, -2) gives scale.x 2 and axis (0, 0, -1).
      node.scale = {glm::length(glm::vec3(mat[0])), glm::length(glm::vec3(mat[1])), glm::length(glm::vec3(mat[2]))};
      glm::mat3 r{glm::vec3(mat[0]) / node.scale.x, glm::vec3(mat[1]) / node.scale.y, glm::vec3(mat[2]) / node.scale.z};
      node.rotation = glm::quat_cast(r);
    }
    if (gn.translation.size() == 3) node.translation = {gn.translation[0], gn.translation[1], gn.translation[2]};
    if (gn.rotation.size() == 4)
      node.rotation =
          glm::quat(float(gn.rotation[3]), float(gn.rotation[0]), float(gn.rotation[1]), float(gn.rotation[2]));
    if (gn.scale.size() == 3) node.scale = {gn.scale[0], gn.scale[1], gn.scale[2]};
    if (gn.mesh >= 0) {
      if (size_t(gn.mesh) >= meshes.size()) throw LoadError("node '" + node.name + "' names no mesh");
      node.materials = meshMaterials[size_t(gn.mesh)];
    }
    // The number is checked against the file's skins now, because the asset's own skins are read
    // only later, in the same order.
    if (gn.skin >= 0) {
      if (size_t(gn.skin) >= m.skins.size()) throw LoadError("node '" + node.name + "' names no skin");
      node.skin = gn.skin;
    }
    for (int c : gn.children) {
      if (c < 0 || size_t(c) >= m.nodes.size() || size_t(c) == i)
        throw LoadError("node '" + node.name + "' has a child out of range");
      node.children.push_back(c);
    }
    asset->nodes.push_back(std::move(node));
  }
  for (size_t i = 0; i < asset->nodes.size(); ++i)
    for (int c : asset->nodes[i].children) {
      // With one parent at most, and none for a root, a walk down from a root cannot meet the same
      // node twice.
      if (asset->nodes[size_t(c)].parent >= 0) throw LoadError("node " + std::to_string(c) + " has two parents");
      asset->nodes[size_t(c)].parent = static_cast<int>(i);
    }
  int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
  if (!m.scenes.empty()) {
    if (size_t(sceneIndex) >= m.scenes.size()) throw LoadError("no scene " + std::to_string(sceneIndex));
    for (int r : m.scenes[size_t(sceneIndex)].nodes) {
      // Needs the parent links set just above. A scene may list only nodes without a parent, or a
      // subtree would be shown a second time outside its place.
      if (r < 0 || size_t(r) >= asset->nodes.size() || asset->nodes[size_t(r)].parent >= 0)
        throw LoadError("scene names node " + std::to_string(r) + " that is not a root");
      asset->roots.push_back(r);
    }
  } else {
    // A file without scenes shows every node that has no parent.
    for (size_t i = 0; i < asset->nodes.size(); ++i)
      if (asset->nodes[i].parent < 0) asset->roots.push_back(static_cast<int>(i));
  }

  for (const auto& gs : m.skins) {
    ModelSkin skin;
    skin.name = gs.name;
    for (int j : gs.joints) {
      if (j < 0 || size_t(j) >= asset->nodes.size()) throw LoadError("skin '" + gs.name + "' names no such joint");
      skin.joints.push_back(j);
    }
    if (gs.inverseBindMatrices >= 0) {
      std::vector<float> f = readFloats(m, gs.inverseBindMatrices, 16, "inverse bind matrices");
      // joints[k] and inverseBind[k] belong together, so the counts must match exactly.
      if (f.size() / 16 != skin.joints.size()) throw LoadError("skin '" + gs.name + "': one matrix per joint");
      for (size_t k = 0; k < skin.joints.size(); ++k) {
        glm::mat4 mat;
        std::memcpy(glm::value_ptr(mat), f.data() + k * 16, sizeof mat);
        skin.inverseBind.push_back(mat);
      }
    } else {
      // Without matrices in the file each joint gets the identity, which keeps the two lists the
      // same length.
      skin.inverseBind.assign(skin.joints.size(), glm::mat4(1.0f));
    }
    if (skin.joints.size() > kMaxSkinJoints)
      throw LoadError("skin '" + gs.name + "' has " + std::to_string(skin.joints.size()) + " joints; at most " +
                      std::to_string(kMaxSkinJoints) + " are drawn");
    asset->skins.push_back(std::move(skin));
  }
  // A skinned mesh moves by the joints of its node's skin: every joint number it gives must be one.
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const auto& gn = m.nodes[i];
    const ModelNode& node = asset->nodes[i];
    const Mesh* mesh =
        gn.mesh >= 0 && meshIndex[size_t(gn.mesh)] != SIZE_MAX ? pending[meshIndex[size_t(gn.mesh)]].get() : nullptr;
    bool skinnedMesh = mesh && mesh->skinned();
    if (node.skin >= 0 && !skinnedMesh)
      throw LoadError("node '" + node.name + "' has a skin but its mesh has no joints");
    if (skinnedMesh && node.skin < 0) throw LoadError("node '" + node.name + "': a mesh with joints needs a skin");
    if (!skinnedMesh) continue;
    // Indexing by node.skin works because each glTF skin has added exactly one entry to
    // asset->skins.
    size_t count = asset->skins[size_t(node.skin)].joints.size();
    for (size_t v = 0; v < mesh->skinJoints.size(); ++v)
      for (int k = 0; k < 4; ++k)
        if (mesh->skinWeights[v][k] > 0.0f && mesh->skinJoints[v][k] >= float(count))
          throw LoadError("node '" + node.name + "': vertex " + std::to_string(v) + " names joint " +
                          std::to_string(int(mesh->skinJoints[v][k])) + " of a skin of " + std::to_string(count));
  }

  for (size_t ai = 0; ai < m.animations.size(); ++ai) {
    const auto& ga = m.animations[ai];
    ModelClip clip;
    clip.name = ga.name.empty() ? "clip" + std::to_string(ai) : ga.name;
    // The authoring tool marks one-shot clips (a fall) with "extras": {"loop": false}.
    if (ga.extras.IsObject() && ga.extras.Has("loop") && ga.extras.Get("loop").IsBool())
      clip.loop = ga.extras.Get("loop").Get<bool>();
    for (const auto& ch : ga.channels) {
      std::string where = "clip '" + clip.name + "'";
      if (ch.sampler < 0 || size_t(ch.sampler) >= ga.samplers.size()) throw LoadError(where + ": no such sampler");
      if (ch.target_node < 0 || size_t(ch.target_node) >= asset->nodes.size())
        throw LoadError(where + ": moves no such node");
      const auto& s = ga.samplers[size_t(ch.sampler)];
      ClipChannel c;
      c.node = ch.target_node;
      int n;
      if (ch.target_path == "translation") {
        c.path = ClipChannel::Path::Translation;
        n = 3;
      } else if (ch.target_path == "rotation") {
        c.path = ClipChannel::Path::Rotation;
        n = 4;
      } else if (ch.target_path == "scale") {
        c.path = ClipChannel::Path::Scale;
        n = 3;
      } else {
        // Skipping here, before the keys are looked at, means that a morph channel with cubic keys
        // does not make the model fail.
        continue;  // morph weights: not drawn
      }
      // Cubic keys hold three values per time, while the code below expects one.
      if (s.interpolation == "CUBICSPLINE") throw LoadError(where + ": cubic keys are not read");
      c.step = s.interpolation == "STEP";
      c.times = readFloats(m, s.input, 1, "key times");
      std::vector<float> v = readFloats(m, s.output, n, "key values");
      if (v.size() / size_t(n) != c.times.size()) throw LoadError(where + ": one value per key time");
      for (size_t k = 0; k < c.times.size(); ++k) {
        glm::vec4 val(0.0f);
        // Rotations stay in file order x, y, z, w inside the vec4; applyClip puts w first when it
        // makes the quaternion.
        for (int q = 0; q < n; ++q) val[q] = v[k * size_t(n) + size_t(q)];
        c.values.push_back(val);
        // Times must not go back, since applyClip finds its keys by binary search. Equal
        // neighbours are allowed.
        if (k > 0 && c.times[k] < c.times[k - 1]) throw LoadError(where + ": key times go back");
      }
      // The clip lasts until the latest last key among its channels; channels that end sooner hold
      // their final value.
      if (!c.times.empty()) clip.duration = std::max(clip.duration, c.times.back());
      clip.channels.push_back(std::move(c));
    }
    asset->clips.push_back(std::move(clip));
  }

  // All sound: the meshes join the renderer's list and the pictures the texture list.
  for (size_t i = 0; i < meshes.size(); ++i) {
    if (meshIndex[i] == SIZE_MAX) continue;
    // Moves the mesh out of pending, so the joint check above, which reads vertices through
    // pending, has to be finished by now.
    meshes[i] = Meshes::add(std::move(*pending[meshIndex[i]]));
    if (!meshes[i]) throw LoadError("too many meshes in the game");
  }
  // Nodes get their mesh pointers only here, because registered meshes did not exist when the
  // nodes were read.
  for (size_t i = 0; i < m.nodes.size(); ++i)
    if (m.nodes[i].mesh >= 0) asset->nodes[i].mesh = meshes[size_t(m.nodes[i].mesh)];
  {
    std::lock_guard lock(lib().mutex);
    // Reading a model again under the same name replaces its pictures. Holders of the old ones
    // keep them through their shared_ptr.
    for (auto& [n, p] : pictures) lib().pictures[n] = p;
  }
  return asset;
}

// `name` names the model's textures; `shown` is what its errors give (the file).
std::shared_ptr<const ModelAsset> parseAs(const std::vector<uint8_t>& bytes, const std::string& name,
                                          const std::string& shown, std::string* error) {
  tinygltf::TinyGLTF loader;
  // Both the image loader and the file callbacks have to be set before loading, or tinygltf uses
  // its own.
  loader.SetImageLoader(keepImageBytes, nullptr);
  tinygltf::FsCallbacks fs{noFile, sameName, noRead, noWrite, nullptr};
  loader.SetFsCallbacks(fs);
  tinygltf::Model m;
  std::string err, warn;
  bool ok = false;
  uint32_t declared = 0;
  // Bytes 8 to 11 of a glTF binary hold its total length. With fewer than 12 bytes declared stays
  // 0, and the size test below refuses the data.
  if (bytes.size() >= 12) std::memcpy(&declared, bytes.data() + 8, 4);
  // Twenty bytes are the 12-byte file header plus the 8-byte header of the first chunk, the least
  // a readable file can have.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
    err = "not a glTF binary (no 'glTF' header)";
  } else if (declared != bytes.size()) {
    err = "the file holds " + std::to_string(bytes.size()) + " bytes but says " + std::to_string(declared) +
          (declared > bytes.size() ? " (cut short)" : "");
  } else {
    ok = loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), "");
  }
  if (ok) {
    try {
      return build(m, name);
    } catch (const std::exception& e) {
      err = e.what();
    }
  }
  while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
  // Several loader messages are joined into one line, so the error fits in a single log entry.
  for (auto& c : err)
    if (c == '\n') c = ';';
  if (error) *error = "model " + shown + " cannot be read: " + (err.empty() ? "damaged file" : err);
  return nullptr;
}

}  // namespace

namespace Models {

// Does not store the asset in the models table, so load will not find it by this name. Its
// pictures and meshes are registered all the same.
std::shared_ptr<const ModelAsset> parse(const std::vector<uint8_t>& bytes, const std::string& name,
                                        std::string* error) {
  return parseAs(bytes, name, name, error);
}

std::shared_ptr<const ModelAsset> load(std::string_view name, std::string* error) {
  std::string key(name);
  {
    // The lock is let go before the file is read. parseAs reaches build, which takes the same
    // mutex, so holding it across that call would deadlock.
    std::lock_guard lock(lib().mutex);
    if (auto it = lib().models.find(key); it != lib().models.end()) return it->second;
  }
  auto fail = [&](const std::string& why) -> std::shared_ptr<const ModelAsset> {
    if (error) *error = why;
    return nullptr;
  };
  // Nested names such as "trees/oak.glb" pass, while "../oak.glb", "/oak.glb" and "oak.gltf" are
  // refused. Two dots in a row are refused anywhere in the name.
  if (key.empty() || key.find("..") != std::string::npos || key.front() == '/' || !key.ends_with(".glb"))
    return fail("model name '" + key + "' must be a .glb file inside content/");
  std::filesystem::path file = contentDir() / key;
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("model " + file.string() + " cannot be opened");
  // The extra brackets around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto asset = parseAs(bytes, key, file.string(), error);
  // A failure is not remembered, so the next call reads the file again.
  if (!asset) return nullptr;
  std::lock_guard lock(lib().mutex);
  // Two threads may have read the same file at once. emplace keeps the first asset, and the later
  // thread returns that one too, so callers share a single asset.
  auto [it, inserted] = lib().models.emplace(key, asset);
  return it->second;
}

// Bakes a node and everything below it, or the whole model if node is empty, into one new mesh
// with a sub-mesh per material. Nothing is cached: each successful call registers another mesh.
// Joints and weights are not carried over, so the result has no skin.
const Mesh* flattened(std::string_view model, std::string_view node, const std::string& meshName, std::string* error) {
  auto asset = load(model, error);
  if (!asset) return nullptr;
  int root = node.empty() ? -1 : asset->findNode(node);
  if (!node.empty() && root < 0) {
    if (error) *error = "model " + std::string(model) + " has no node '" + std::string(node) + "'";
    return nullptr;
  }
  // Primitives gathered by material, placed relative to the node.
  std::vector<std::pair<std::shared_ptr<Material>, std::vector<MeshVertex>>> groups;
  std::vector<std::vector<uint32_t>> indices;
  struct Walk {
    const ModelAsset& a;
    decltype(groups)& g;
    decltype(indices)& idx;
    void node(int n, const glm::mat4& parent, bool top) {
      const ModelNode& mn = a.nodes[size_t(n)];
      // The chosen node's own place is left out, and so are those of its parents, so the result
      // sits at that node's origin. Whole-model walks pass false and keep the roots' places.
      glm::mat4 local = top ? glm::mat4(1.0f)
                            : glm::translate(glm::mat4(1.0f), mn.translation) * glm::mat4_cast(mn.rotation) *
                                  glm::scale(glm::mat4(1.0f), mn.scale);
      glm::mat4 m = parent * local;
      // The inverse transpose keeps normals square to the surface when the scale is uneven; the
      // plain matrix would tilt them.
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
      if (mn.mesh)
        for (size_t s = 0; s < mn.mesh->subMeshes.size(); ++s) {
          const SubMesh& sm = mn.mesh->subMeshes[s];
          auto mat = s < mn.materials.size() ? mn.materials[s] : nullptr;
          size_t gi = 0;
          while (gi < g.size() && g[gi].first != mat) ++gi;
          // Materials are compared by pointer, so two alike but separate ones stay apart. Groups
          // and index lists grow together and share the number gi.
          if (gi == g.size()) {
            g.push_back({mat, {}});
            idx.emplace_back();
          }
          auto& verts = g[gi].second;
          auto& ids = idx[gi];
          // Maps old vertex numbers to new ones, so a vertex shared by triangles is copied once
          // per sub-mesh. Into an empty group, indices 5 6 7 5 7 8 become 0 1 2 0 2 3.
          std::unordered_map<uint32_t, uint32_t> remap;
          for (uint32_t k = sm.firstIndex; k < sm.firstIndex + sm.indexCount; ++k) {
            uint32_t src = mn.mesh->indices[k];
            // The new number is the size before the push below, which is exactly the slot the
            // vertex will take.
            auto [it, fresh] = remap.emplace(src, static_cast<uint32_t>(verts.size()));
            if (fresh) {
              MeshVertex v = mn.mesh->vertices[src];
              v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
              v.normal = glm::normalize(nm * v.normal);
              verts.push_back(v);
            }
            ids.push_back(it->second);
          }
        }
      for (int c : mn.children) node(c, m, false);
    }
  } walk{*asset, groups, indices};
  if (root >= 0)
    walk.node(root, glm::mat4(1.0f), true);
  else
    for (int r : asset->roots) walk.node(r, glm::mat4(1.0f), false);
  Mesh mesh;
  mesh.name = meshName;
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    SubMesh sm;
    sm.firstIndex = static_cast<uint32_t>(mesh.indices.size());
    sm.indexCount = static_cast<uint32_t>(indices[gi].size());
    sm.defaultMaterial = groups[gi].first;
    if (groups[gi].first) sm.defaultColor = groups[gi].first->color;
    // Indices were counted from zero within each group, so they move up by the vertices already
    // placed.
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), groups[gi].second.begin(), groups[gi].second.end());
    for (uint32_t i : indices[gi]) mesh.indices.push_back(base + i);
    mesh.subMeshes.push_back(sm);
  }
  if (mesh.vertices.empty()) {
    if (error) *error = "model " + std::string(model) + ": node '" + std::string(node) + "' draws nothing";
    return nullptr;
  }
  mesh.computeBounds();
  const Mesh* added = Meshes::add(std::move(mesh));
  if (!added && error) *error = "too many meshes in the game";
  return added;
}

// Only looks up; it does not load the model. The name must be one made by textureName, and the
// result is null until that model has been read.
std::shared_ptr<const Picture> embeddedPicture(std::string_view textureName) {
  std::lock_guard lock(lib().mutex);
  auto it = lib().pictures.find(textureName);
  return it == lib().pictures.end() ? nullptr : it->second;
}

}  // namespace Models

// The value is assigned only after the load succeeds, so a bad name leaves the old reference in
// place and throws the load's own message. A JSON null clears the reference.
void FieldCodec<ModelRef>::read(ModelRef& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw FieldError("expected a model name, found " + jsonTypeName(j));
  std::string name = j.get<std::string>();
  std::string err;
  auto asset = Models::load(name, &err);
  if (!asset) throw FieldError(err);
  v.name = name;
  v.asset = asset;
}

void Model::onCreate() { build(); }

// Works once: as soon as nodes_ is filled, later calls return at once. That includes a call that
// failed because the chosen node was not found.
void Model::build() {
  const ModelAsset* a = asset();
  if (!a || !nodes_.empty()) return;
  // Sized to the whole asset even when only one node is shown, so asset node numbers index it
  // directly. Nodes outside the part shown keep an empty entry.
  nodes_.assign(a->nodes.size(), Ref<SceneObject>());
  struct Walk {
    Model& self;
    const ModelAsset& a;
    // self_ is passed only for the picked node, which then uses the component's own object instead
    // of finding or creating a child.
    void node(int index, SceneObject& parent, SceneObject* self_ = nullptr) {
      const ModelNode& n = a.nodes[size_t(index)];
      // An existing child of that name keeps its place and its own parts.
      SceneObject* obj = self_;
      if (!obj) {
        for (size_t c = 0; c < parent.transform().childCount(); ++c)
          if (parent.transform().child(c).name() == n.name) {
            obj = &parent.transform().child(c);
            break;
          }
      }
      if (!obj) {
        obj = &self.engine().createObject(n.name, &parent);
        obj->transform().setLocalPosition(n.translation);
        obj->transform().setLocalRotation(n.rotation);
        obj->transform().setLocalScale(n.scale);
      }
      self.nodes_[size_t(index)] = obj;
      if (n.mesh) {
        // The model's mesh is drawn in the frame of the object's place: where the object turns
        // or stretches a stand-in shape (a scaled box for a tine), a child undoes that, and the
        // stand-in's own renderer gives way to the model.
        SceneObject* target = obj;
        const Transform& ot = obj->transform();
        // A quaternion and its negative are the same turn, hence the inner abs. As w is the cosine
        // of half the angle, turns under about half a degree count as none.
        bool shaped = glm::any(glm::epsilonNotEqual(ot.localScale(), glm::vec3(1.0f), 1e-4f)) ||
                      std::abs(std::abs(ot.localRotation().w) - 1.0f) > 1e-5f;
        // The component's own object is never dressed this way: for a picked node the renderer
        // goes straight onto it.
        bool dressed = obj != self_ && (shaped || obj->getComponent<MeshRenderer>());
        if (dressed) {
          for (MeshRenderer* old : obj->getComponents<MeshRenderer>()) old->setEnabled(false);
          target = &self.engine().createObject(n.name + " model", obj);
          glm::quat inv = glm::inverse(ot.localRotation());
          glm::mat3 undo = glm::inverse(glm::mat3_cast(ot.localRotation()) *
                                        glm::mat3(glm::scale(glm::mat4(1.0f), ot.localScale())));
          // Equals turn * inverse scale * inverse turn, the scale as seen along the unturned axes.
          // A scale of (2, 1, 1) turned 90 degrees about y gives 1, 1, 0.5 on the diagonal,
          // because the stretched x axis now lies along z.
          glm::mat3 rest = glm::mat3_cast(ot.localRotation()) * undo;  // the scale left once the turn is undone
          target->transform().setLocalRotation(inv);
          target->transform().setLocalScale({rest[0][0], rest[1][1], rest[2][2]});
        }
        auto& r = target->addComponent<MeshRenderer>();
        r.mesh.name = n.mesh->name;
        r.mesh.mesh = n.mesh;
        r.setMaterials(n.materials);
        r.castShadows = self.castShadows;
        r.receiveShadows = self.receiveShadows;
        if (n.skin >= 0) skinned.emplace_back(&r, n.skin);
      }
      for (int c : n.children) node(c, *obj);
    }
    // Skinned renderers, bound to their joints once every node has its object.
    std::vector<std::pair<MeshRenderer*, int>> skinned;
    // Has to run after the walk, because a joint may come later in the tree than the mesh it
    // moves.
    void bindSkins() {
      for (auto [r, s] : skinned) {
        const ModelSkin& skin = a.skins[size_t(s)];
        std::vector<Ref<SceneObject>> joints;
        for (int j : skin.joints) {
          // A missing joint still takes its slot, so joints keep matching inverseBind by number.
          joints.emplace_back(self.nodeObject(j));
          if (!joints.back())
            log::error("Model on '{}': joint '{}' of skin '{}' is outside the node shown; it stays in its bind pose",
                       self.gameObject().path(), a.nodes[size_t(j)].name, skin.name);
        }
        r->setSkin(std::move(joints), skin.inverseBind);
      }
    }
  } walk{*this, *a};
  if (!node.empty()) {
    int picked = a->findNode(node);
    if (picked < 0) {
      log::error("Model on '{}': {} has no node '{}'", gameObject().path(), a->name, node);
      return;
    }
    walk.node(picked, gameObject(), &gameObject());
    walk.bindSkins();
    return;
  }
  for (int r : a->roots) walk.node(r, gameObject());
  walk.bindSkins();
}

// Takes the asset's node number. Null means that build has not run or that the node lies outside
// the part shown.
SceneObject* Model::nodeObject(int node) const {
  if (node < 0 || size_t(node) >= nodes_.size()) return nullptr;
  return nodes_[size_t(node)].get();
}

// Poses the objects for one moment. At 1.25 with keys at 0, 1 and 2 the pair is keys 1 and 2 with
// f 0.25. Before the first key or after the last, both ends are the same key and its value holds.
// If the clip moves the picked node, it moves the component's own object.
void Model::applyClip(const ModelClip& clip, float seconds) {
  for (const ClipChannel& c : clip.channels) {
    SceneObject* obj = nodeObject(c.node);
    if (!obj || c.times.empty()) continue;
    // upper_bound finds the first key later than seconds, so exactly on a key that key is the
    // start of the pair, and of equal times the last one counts.
    auto hi = std::upper_bound(c.times.begin(), c.times.end(), seconds);
    size_t k1 = size_t(hi - c.times.begin());
    size_t k0 = k1 == 0 ? 0 : k1 - 1;
    if (k1 >= c.times.size()) k1 = c.times.size() - 1;
    float f = 0.0f;
    // Step clips leave f at 0 and so hold the earlier key until the next one is reached.
    if (!c.step && k1 != k0 && c.times[k1] > c.times[k0])
      f = std::clamp((seconds - c.times[k0]) / (c.times[k1] - c.times[k0]), 0.0f, 1.0f);
    glm::vec4 a = c.values[k0], b = c.values[k1];
    Transform& t = obj->transform();
    switch (c.path) {
      case ClipChannel::Path::Translation:
        t.setLocalPosition(glm::mix(glm::vec3(a), glm::vec3(b), f));
        break;
      case ClipChannel::Path::Scale:
        t.setLocalScale(glm::mix(glm::vec3(a), glm::vec3(b), f));
        break;
      case ClipChannel::Path::Rotation:
        t.setLocalRotation(glm::normalize(glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), f)));
        break;
    }
  }
}

// Starts from zero even if the same clip is already running. The name is not checked here, and the
// pose changes only at the next update.
void ModelAnimation::play(const std::string& clipName) {
  clip = clipName;
  time_ = 0.0f;
  playing = true;
}

void ModelAnimation::onUpdate() {
  if (!playing) return;
  Model* model = gameObject().getComponent<Model>();
  const ModelClip* c = model ? model->clip(clip) : nullptr;
  // While the model or the clip is missing, time stands still, so the clip begins at its start
  // once both are there.
  if (!c) return;
  time_ += Time::deltaTime() * speed;
  if (c->duration > 0.0f) {
    if (loop)
      time_ = std::fmod(time_, c->duration);
    else if (time_ >= c->duration) {
      // Time is pinned to the end and playing is turned off, but applyClip below still runs this
      // once, so the last pose is shown and then kept.
      time_ = c->duration;
      playing = false;
    }
  }
  model->applyClip(*c, time_);
}

}  // namespace ys
