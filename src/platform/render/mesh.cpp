#include "platform/render/mesh.h"

#include <algorithm>
#include <cctype>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/log.h"
#include "platform/render/model.h"

namespace ys {

// The box only supplies the centre; the radius is then measured to the vertices themselves, which
// can be tighter than the box's corners. The unit sphere gets 0.5 this way, where its box's half
// diagonal would be about 0.87. Call it again after moving vertices.
void Mesh::computeBounds() {
  // Starts inside out so that the first vertex sets both corners. With no vertices the two cancel,
  // leaving centre 0 and radius 0.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (auto& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  boundsCenter = (lo + hi) * 0.5f;
  boundsRadius = 0.0f;
  for (auto& v : vertices) boundsRadius = std::max(boundsRadius, glm::length(v.position - boundsCenter));
}

namespace {

constexpr float kPi = glm::pi<float>();

// Builds a mesh part by part; each part goes to a material slot.
class MeshBuilder {
 public:
  // Indices count from 0 within the part; add() and finish() shift them as parts are joined.
  struct Part {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
  };

  explicit MeshBuilder(int slots = 1)
      : slots_(static_cast<size_t>(slots)), defaults_(static_cast<size_t>(slots), glm::vec4(1.0f)) {}

  void setSlotDefault(int slot, glm::vec4 c) { defaults_[static_cast<size_t>(slot)] = c; }

  // Appends a unit part (built around the origin) placed by `m`.
  void add(const Part& p, const glm::mat4& m, glm::vec4 color, int slot) {
    // The slot must be below the count given to the constructor.
    Part& dst = slots_[static_cast<size_t>(slot)];
    auto base = static_cast<uint32_t>(dst.v.size());
    // The inverse transpose keeps normals perpendicular to their faces when a part is scaled
    // unevenly, as nearly all are here. It needs a matrix that can be inverted, so no size may be
    // 0.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // Works on a copy of each vertex, so one unit part can be placed many times.
    for (MeshVertex v : p.v) {
      v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
      v.normal = glm::normalize(nm * v.normal);
      v.color = color;
      dst.v.push_back(v);
    }
    for (uint32_t i : p.i) dst.i.push_back(base + i);
  }

  // Lays the slots out one after another, so each sub-mesh is one unbroken index range. If slot 0
  // has 36 indices and slot 1 has 72, the ranges start at 0 and 36.
  Mesh finish(std::string name) {
    Mesh mesh;
    mesh.name = std::move(name);
    for (size_t s = 0; s < slots_.size(); ++s) {
      SubMesh sm;
      sm.firstIndex = static_cast<uint32_t>(mesh.indices.size());
      sm.defaultColor = defaults_[s];
      auto base = static_cast<uint32_t>(mesh.vertices.size());
      mesh.vertices.insert(mesh.vertices.end(), slots_[s].v.begin(), slots_[s].v.end());
      for (uint32_t i : slots_[s].i) mesh.indices.push_back(base + i);
      sm.indexCount = static_cast<uint32_t>(mesh.indices.size()) - sm.firstIndex;
      // Slot 0 is kept even when empty, so a mesh has at least one sub-mesh. Other empty slots are
      // dropped, which moves later ones down; fill slots without gaps to keep sub-mesh numbers
      // equal to material slots.
      if (sm.indexCount > 0 || s == 0) mesh.subMeshes.push_back(sm);
    }
    mesh.computeBounds();
    return mesh;
  }

 private:
  std::vector<Part> slots_;
  std::vector<glm::vec4> defaults_;
};

using Part = MeshBuilder::Part;

// Adds a rectangle from corner o along edges u and v. The cross product of u and v must point
// along n, or the winding will disagree with the normal. Corners are not shared between quads, so
// a box has 24 vertices and keeps flat, hard-edged faces.
void quad(Part& p, glm::vec3 o, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
  auto b = static_cast<uint32_t>(p.v.size());
  p.v.push_back({o, n, {0, 0}, glm::vec4(1)});
  p.v.push_back({o + u, n, {1, 0}, glm::vec4(1)});
  p.v.push_back({o + u + v, n, {1, 1}, glm::vec4(1)});
  p.v.push_back({o + v, n, {0, 1}, glm::vec4(1)});
  p.i.insert(p.i.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

Part unitBox() {
  Part p;
  const float h = 0.5f;
  // Each face counter-clockwise seen from outside.
  quad(p, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // +Z
  quad(p, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // -Z
  quad(p, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});    // +X
  quad(p, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});  // -X
  quad(p, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});    // +Y
  quad(p, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});  // -Y
  return p;
}

// A grid of 11 by 11 vertices making 200 triangles, with texture coordinates running 0 to 1 over
// the whole 10 m.
Part unitPlane() {
  Part p;
  const int n = 10;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      glm::vec2 uv(float(x) / n, float(z) / n);
      p.v.push_back({{uv.x * 10.0f - 5.0f, 0.0f, uv.y * 10.0f - 5.0f}, {0, 1, 0}, uv, glm::vec4(1)});
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Each row holds n + 1 vertices, so the one below is 11 further on: the first cell uses 0,
      // 1, 11 and 12. The order a, c, d winds counter-clockwise seen from above.
      uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
      p.i.insert(p.i.end(), {a, c, d, a, d, b});
    }
  return p;
}

// Latitude-longitude sphere of radius 0.5; `stretch` > 0 moves the two halves apart by that
// much, the band between them becoming the side wall (a capsule).
Part unitSphere(int rings, int segments, float stretch = 0.0f) {
  Part p;
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * float(r) / float(rings);
    float y = std::cos(phi) * 0.5f, rad = std::sin(phi) * 0.5f;
    // The middle ring goes with the upper half. For the capsule, stretch 1 puts the poles at y = 1
    // and y = -1, giving the 2 m height; normals stay those of the sphere.
    float shift = stretch == 0.0f ? 0.0f : (r <= rings / 2 ? stretch * 0.5f : -stretch * 0.5f);
    // The last column repeats the first position with u = 1 instead of 0, so the texture does not
    // run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float th = 2.0f * kPi * float(s) / float(segments);
      glm::vec3 n(std::sin(th) * std::sin(phi), std::cos(phi), std::cos(th) * std::sin(phi));
      glm::vec3 pos(std::sin(th) * rad, y + shift, std::cos(th) * rad);
      p.v.push_back({pos, n, {float(s) / float(segments), 1.0f - float(r) / float(rings)}, glm::vec4(1)});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = static_cast<uint32_t>(r * (segments + 1) + s), b = a + 1;
      uint32_t c = a + static_cast<uint32_t>(segments + 1), d = c + 1;
      p.i.insert(p.i.end(), {a, c, d, a, d, b});
    }
  return p;
}

// Cylinder of radius 0.5 from y = -1 to y = 1, capped.
Part unitCylinder(int segments) {
  Part p;
  for (int s = 0; s <= segments; ++s) {
    float th = 2.0f * kPi * float(s) / float(segments);
    glm::vec3 n(std::sin(th), 0, std::cos(th));
    p.v.push_back({n * 0.5f + glm::vec3(0, 1, 0), n, {float(s) / segments, 1}, glm::vec4(1)});
    p.v.push_back({n * 0.5f - glm::vec3(0, 1, 0), n, {float(s) / segments, 0}, glm::vec4(1)});
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = static_cast<uint32_t>(s * 2), b = a + 1, c = a + 2, d = a + 3;
    p.i.insert(p.i.end(), {a, b, d, a, d, c});
  }
  // The caps have vertices of their own, as their normals point along Y while the side's point
  // outwards.
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap == 0 ? 1.0f : -1.0f;
    glm::vec3 n(0, y, 0);
    auto centre = static_cast<uint32_t>(p.v.size());
    p.v.push_back({{0, y, 0}, n, {0.5f, 0.5f}, glm::vec4(1)});
    for (int s = 0; s <= segments; ++s) {
      float th = 2.0f * kPi * float(s) / float(segments);
      p.v.push_back({{std::sin(th) * 0.5f, y, std::cos(th) * 0.5f},
                     n,
                     {0.5f + std::sin(th) * 0.5f, 0.5f + std::cos(th) * 0.5f},
                     glm::vec4(1)});
    }
    for (int s = 0; s < segments; ++s) {
      uint32_t a = centre + 1 + static_cast<uint32_t>(s), b = a + 1;
      // The bottom cap is wound the other way round so that it faces down.
      if (cap == 0)
        p.i.insert(p.i.end(), {centre, a, b});
      else
        p.i.insert(p.i.end(), {centre, b, a});
    }
  }
  return p;
}

// Unit parts shared by all the composed shapes, so each is generated once; they are needed only
// while the library is being built.
struct Shapes {
  Part box = unitBox(), cylinder = unitCylinder(24), sphere = unitSphere(12, 24), wheel = unitCylinder(16);
};

// Scales first, then turns, then moves, so size is measured along the part's own axes before the
// turn. Cylinders are 2 long in Y, so their Y size is half the wanted length.
glm::mat4 place(glm::vec3 at, glm::vec3 size, glm::vec3 eulerDeg = glm::vec3(0)) {
  glm::mat4 m = glm::translate(glm::mat4(1), at);
  m *= glm::mat4_cast(glm::quat(glm::radians(eulerDeg)));
  return glm::scale(m, size);
}

const glm::vec4 kDark(0.12f, 0.12f, 0.13f, 1), kSteel(0.55f, 0.57f, 0.6f, 1), kGlass(0.35f, 0.5f, 0.6f, 1),
    kWood(0.62f, 0.45f, 0.26f, 1), kSkin(0.87f, 0.7f, 0.55f, 1), kCloth(0.2f, 0.3f, 0.55f, 1);
// Parts in slot 0 are baked white and leave their paint to the slot's default colour; parts in
// slot 1 carry their own colours on the vertices.
const glm::vec4 kWhite(1.0f);

// A wheel of diameter d with its axle along X.
void wheel(MeshBuilder& b, const Shapes& s, glm::vec3 at, float d, float width) {
  // The turn about Z lays the cylinder's Y axis along X. A width of 0.35 gives a scale of 0.175
  // and so spans 0.175 either side of the centre. Uses slot 1, so the builder needs two slots.
  b.add(s.wheel, place(at, {d, width * 0.5f, d}, {0, 0, 90}), kDark, 1);
}

Mesh forklift(const Shapes& s) {
  MeshBuilder b(2);
  b.setSlotDefault(0, {0.95f, 0.7f, 0.1f, 1});
  b.add(s.box, place({0, 0.75f, -0.1f}, {1.2f, 0.7f, 2.0f}), kWhite, 0);  // body
  b.add(s.box, place({0, 0.9f, -1.2f}, {1.2f, 0.9f, 0.4f}), kWhite, 0);   // counterweight
  b.add(s.box, place({0, 1.2f, -0.3f}, {0.6f, 0.2f, 0.6f}), kDark, 1);    // seat
  // Four posts from the top of the body at y = 1.1 up to y = 2.2, just inside the roof slab.
  for (float x : {-0.55f, 0.55f})
    for (float z : {-0.8f, 0.6f}) b.add(s.box, place({x, 1.65f, z}, {0.06f, 1.1f, 0.06f}), kDark, 1);
  b.add(s.box, place({0, 2.22f, -0.1f}, {1.2f, 0.06f, 1.5f}), kWhite, 0);  // roof
  // The mast; the wheels and the fork carriage are objects of their own that move.
  for (float x : {-0.4f, 0.4f}) b.add(s.box, place({x, 1.35f, 1.0f}, {0.1f, 2.5f, 0.12f}), kSteel, 1);
  return b.finish("forklift");
}

Mesh truck(const Shapes& s) {
  MeshBuilder b(2);
  b.setSlotDefault(0, {0.8f, 0.15f, 0.12f, 1});
  b.add(s.box, place({0, 1.5f, 2.6f}, {2.3f, 1.9f, 1.8f}), kWhite, 0);    // cab
  // The cab's front is at z = 3.5; the glass reaches 3.53, so it shows in front of the paint.
  b.add(s.box, place({0, 1.9f, 3.51f}, {2.0f, 0.8f, 0.04f}), kGlass, 1);  // windscreen
  b.add(s.box, place({0, 0.75f, 0.0f}, {2.2f, 0.3f, 7.0f}), kSteel, 1);   // chassis
  b.add(s.box, place({0, 1.0f, -1.0f}, {2.4f, 0.2f, 4.8f}), kWood, 1);    // bed
  for (float x : {-1.18f, 1.18f}) b.add(s.box, place({x, 1.35f, -1.0f}, {0.05f, 0.5f, 4.8f}), kWhite, 0);
  b.add(s.box, place({0, 1.35f, -3.38f}, {2.4f, 0.5f, 0.05f}), kWhite, 0);
  // The centre height is half the diameter, which rests the wheels on y = 0.
  for (float x : {-1.05f, 1.05f})
    for (float z : {2.5f, -1.8f, -3.0f}) wheel(b, s, {x, 0.5f, z}, 1.0f, 0.35f);
  return b.finish("truck");
}

Mesh pallet(const Shapes& s) {
  MeshBuilder b(1);
  b.setSlotDefault(0, kWood);
  for (float z : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f})
    b.add(s.box, place({0, 0.13f, z}, {1.2f, 0.03f, 0.14f}), kWhite, 0);
  for (float x : {-0.55f, 0.0f, 0.55f})
    for (float z : {-0.5f, 0.0f, 0.5f}) b.add(s.box, place({x, 0.06f, z}, {0.12f, 0.1f, 0.14f}), kWhite, 0);
  return b.finish("pallet");
}

Mesh barrel(const Shapes& s) {
  MeshBuilder b(2);
  b.setSlotDefault(0, {0.15f, 0.35f, 0.7f, 1});
  b.add(s.cylinder, place({0, 0.45f, 0}, {0.6f, 0.45f, 0.6f}), kWhite, 0);
  // Hoops 0.62 across on a 0.6 body stand out by 1 cm all round.
  for (float y : {0.15f, 0.45f, 0.75f}) b.add(s.cylinder, place({0, y, 0}, {0.62f, 0.02f, 0.62f}), kSteel, 1);
  return b.finish("barrel");
}

Mesh car(const Shapes& s) {
  MeshBuilder b(2);
  b.setSlotDefault(0, {0.2f, 0.45f, 0.85f, 1});
  b.add(s.box, place({0, 0.6f, 0}, {1.7f, 0.6f, 4.0f}), kWhite, 0);
  b.add(s.box, place({0, 1.15f, -0.2f}, {1.5f, 0.55f, 2.0f}), kWhite, 0);
  b.add(s.box, place({0, 1.15f, 0.81f}, {1.4f, 0.45f, 0.03f}), kGlass, 1);
  b.add(s.box, place({0, 1.15f, -1.21f}, {1.4f, 0.45f, 0.03f}), kGlass, 1);
  for (float x : {-0.8f, 0.8f})
    for (float z : {1.3f, -1.3f}) wheel(b, s, {x, 0.35f, z}, 0.7f, 0.25f);
  return b.finish("car");
}

Mesh figure(const Shapes& s) {
  MeshBuilder b(2);
  b.setSlotDefault(0, kCloth);
  for (float x : {-0.12f, 0.12f}) b.add(s.box, place({x, 0.45f, 0}, {0.18f, 0.9f, 0.2f}), kDark, 1);   // legs
  b.add(s.box, place({0, 1.2f, 0}, {0.5f, 0.65f, 0.28f}), kWhite, 0);                                  // torso
  for (float x : {-0.33f, 0.33f}) b.add(s.box, place({x, 1.2f, 0}, {0.13f, 0.6f, 0.15f}), kWhite, 0);  // arms
  b.add(s.sphere, place({0, 1.68f, 0}, glm::vec3(0.3f)), kSkin, 1);                                    // head
  return b.finish("figure");
}

// meshes owns the objects and view lists the same pointers in the same order. Both are changed
// under the mutex once construction is over.
struct Library {
  std::mutex mutex;
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<const Mesh*> view;
  Library() {
    // Room for every model's meshes: the list never moves while the renderer reads it.
    view.reserve(Meshes::kMaxMeshes);
    Shapes s;
    auto single = [&](const Part& p, const char* name) {
      MeshBuilder b(1);
      b.add(p, glm::mat4(1), kWhite, 0);
      return b.finish(name);
    };
    std::vector<Mesh> built;
    built.push_back(single(s.box, "box"));
    built.push_back(single(s.cylinder, "cylinder"));
    built.push_back(single(s.sphere, "sphere"));
    built.push_back(single(unitSphere(12, 24, 1.0f), "capsule"));
    built.push_back(single(unitPlane(), "plane"));
    built.push_back(forklift(s));
    built.push_back(truck(s));
    built.push_back(pallet(s));
    built.push_back(barrel(s));
    built.push_back(car(s));
    built.push_back(figure(s));
    for (auto& m : built) {
      // The id is taken before the push, so it equals the index: box is 0 and figure is 10.
      m.id = static_cast<uint32_t>(meshes.size());
      meshes.push_back(std::make_unique<Mesh>(std::move(m)));
      view.push_back(meshes.back().get());
    }
  }
};

Library& library() {
  static Library lib;  // thread-safe initialisation
  return lib;
}

// The composed names and the model pieces that stand for them.
struct ModelPiece {
  std::string_view name, model, node;
};
constexpr ModelPiece kPieces[] = {
    {"forklift", "models/forklift.glb", ""},  {"truck", "models/truck.glb", ""},
    {"pallet", "models/loads.glb", "pallet"}, {"barrel", "models/loads.glb", "barrel"},
    {"car", "models/cars.glb", "carA"},       {"figure", "models/worker.glb", "worker"},
};

// A composed name or "models/x.glb#node" as one mesh of the model, made on first use; nullptr
// when the name is neither or the model cannot be read (the built shapes stand in).
const Mesh* fromModel(std::string_view name) {
  std::string model, node, meshName(name);
  for (const auto& p : kPieces)
    if (p.name == name) {
      model = p.model;
      node = p.node;
    }
  if (model.empty()) {
    // "models/loads.glb#packages" has ".glb#" at 12, so the model is the first 16 characters and
    // the node starts at 17.
    size_t hash = name.find(".glb#");
    if (hash == std::string_view::npos || !name.starts_with("models/")) return nullptr;
    model = name.substr(0, hash + 4);
    node = name.substr(hash + 5);
    // A number after the # names a model's own mesh, which find() looks up in the list instead.
    if (node.empty() || std::isdigit(static_cast<unsigned char>(node[0]))) return nullptr;
  }
  static std::mutex mutex;
  static std::map<std::string, const Mesh*, std::less<>> made;
  // Held while the model is flattened, so two threads cannot make the same mesh twice. Flattening
  // must therefore not come back here through find() with a model's name.
  std::lock_guard lock(mutex);
  if (auto it = made.find(meshName); it != made.end()) return it->second;
  std::string error;
  const Mesh* m = Models::flattened(model, node, meshName, &error);
  if (!m) log::error("mesh '{}': {}; drawn with simple shapes", meshName, error);
  // A failure is stored as nullptr too, so it is logged once and not tried again during the run.
  made.emplace(meshName, m);
  return m;
}

}  // namespace

namespace Meshes {

const Mesh* find(std::string_view name) {
  if (name.starts_with("meshes/")) name.remove_prefix(7);
  // Comes before the list because the list also holds the simple shape under the same composed
  // name. It runs before the lock is taken, since add() locks the same mutex and may be needed
  // while a model loads.
  if (const Mesh* m = fromModel(name)) return m;
  Library& lib = library();
  std::lock_guard lock(lib.mutex);
  for (const Mesh* m : lib.view)
    if (m->name == name) return m;
  return nullptr;
}

const std::vector<const Mesh*>& all() { return library().view; }

std::vector<std::string> names() {
  Library& lib = library();
  std::lock_guard lock(lib.mutex);
  std::vector<std::string> out;
  for (const Mesh* m : lib.view)
    if (m->name.find('#') == std::string::npos) out.push_back(m->name);
  return out;
}

// Any id already in the mesh is overwritten, and bounds are not worked out here, so the caller
// sets them. Names are not checked for duplicates; find() returns the earliest match.
const Mesh* add(Mesh mesh) {
  Library& lib = library();
  std::lock_guard lock(lib.mutex);
  // Growing past the reserved room would move the entries under a reader, so a full list refuses
  // the mesh.
  if (lib.view.size() >= Meshes::kMaxMeshes) return nullptr;
  mesh.id = static_cast<uint32_t>(lib.meshes.size());
  lib.meshes.push_back(std::make_unique<Mesh>(std::move(mesh)));
  lib.view.push_back(lib.meshes.back().get());
  return lib.view.back();
}

}  // namespace Meshes

}  // namespace ys
