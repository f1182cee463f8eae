/*
 * Gathers the registered renderers, cameras, lights and skies into one FrameData and hands it to
 * the GpuRenderer. prepareFrame places the renderers once in objects_, then per camera culls them
 * into items_, sorts by a packed 64-bit key and folds runs of equal state into instanced batches;
 * with a shadowed light it repeats this from the light's side. Passes and batches refer to shared
 * arrays by first index and count, so push order matters. The buffers are reused, so what
 * prepareFrame returns holds only until its next call.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "platform/render/gpu_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/sky.h"
#include "platform/render/window.h"

namespace ys {

namespace {

// Six planes taken from the rows of a view-projection matrix: a point is inside when -w <= x, y, z
// <= w in clip space, which gives r3 + r0 for the left side, r3 - r0 for the right, and so on.
// Dividing by the normal's length turns plane values into world distances, which sees() compares
// with a radius.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    glm::vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) planes[i] = p[i] / glm::length(glm::vec3(p[i]));
  }
  // Errs towards true: a sphere near a corner can pass all six tests while lying outside, which
  // costs a draw but never drops something visible.
  bool sees(glm::vec3 c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// State key of an instance: what must match to share an instanced draw call.
uint64_t stateKey(uint32_t shader, uint32_t texture, uint32_t mesh, uint32_t sub, bool receive) {
  // Shader in bits 60-61, texture set in 40-55, mesh in 20-35, sub-mesh in 1-19, shadow receiving
  // in bit 0. Sorting by it groups by shader first, then textures, then mesh. Bits 62 and 63 stay
  // clear; callers rely on that.
  return (uint64_t(shader & 3) << 60) | (uint64_t(texture & 0xFFFF) << 40) | (uint64_t(mesh & 0xFFFF) << 20) |
         (uint64_t(sub & 0x7FFFF) << 1) | uint64_t(receive ? 1 : 0);
}

}  // namespace

Renderer::Renderer(Engine& engine)
    : engine_(engine),
      renderers_(&MeshRenderer::rendererSlot, ListRemoval::Swap),
      cameras_(&Camera::rendererSlot, ListRemoval::Ordered),
      lights_(&Light::rendererSlot, ListRemoval::Ordered),
      skies_(&Sky::rendererSlot, ListRemoval::Ordered) {
  // Starting capacities, not limits.
  frame_.instances.reserve(4096);
  objects_.reserve(1024);
  items_.reserve(2048);
}

Renderer::~Renderer() {
  if (window_) window_->rendererGone();
  gpu_.reset();
}

// Renderers come and go often (props, stages) and their order does not matter; cameras,
// lights and skies keep theirs.
void Renderer::add(MeshRenderer& r) { renderers_.add(r); }
void Renderer::remove(MeshRenderer& r) { renderers_.remove(r); }
// Order carries meaning in these lists: cameras of equal depth keep it, the first light gives the
// ambient colour, the first shadowed light leads, and the first sky is the active one.
void Renderer::add(Camera& c) { cameras_.add(c); }
void Renderer::remove(Camera& c) { cameras_.remove(c); }
void Renderer::add(Light& l) { lights_.add(l); }
void Renderer::remove(Light& l) { lights_.remove(l); }
void Renderer::add(Sky& s) { skies_.add(s); }
void Renderer::remove(Sky& s) { skies_.remove(s); }

uint32_t Renderer::textureIndex(const std::string& name) {
  if (name.empty()) return 0;
  auto it = textureIndex_.find(name);
  if (it != textureIndex_.end()) return it->second;
  // Names and sizes grow together, so one index serves both; slot 0 is the empty name, meaning no
  // texture. Numbers are not reused or changed afterwards.
  auto index = static_cast<uint32_t>(textureNames_.size());
  textureNames_.push_back(name);
  textureSizes_.push_back(glm::ivec2(-1));
  textureIndex_.emplace(name, index);
  return index;
}

glm::ivec2 Renderer::textureSize(uint32_t index) {
  if (index >= textureSizes_.size()) return glm::ivec2(0);
  glm::ivec2& s = textureSizes_[index];
  if (s.x < 0) {
    // Stored before trying, so a picture that cannot be read stays 0 x 0 and is not looked for
    // again on later calls.
    s = glm::ivec2(0);
    if (auto pic = Models::embeddedPicture(textureNames_[index]))
      s = {pic->width(), pic->height()};
    else if (!imageFileSize((engine_.contentDir() / textureNames_[index]).string(), s.x, s.y))
      s = glm::ivec2(0);
  }
  return s;
}

uint32_t Renderer::textureSetIndex(const Material& m) {
  auto idx = [&](const AssetRef& t) -> uint64_t { return t.empty() ? 0 : textureIndex(t.name) & 0xFFFF; };
  // Four 16-bit texture numbers packed into one key, the base texture lowest. Base 5 with normal
  // map 7 gives 7 * 65536 + 5 and, as the first such set, number 65535; base 5 alone just returns
  // 5.
  uint64_t key = idx(m.texture) | idx(m.normalTexture) << 16 | idx(m.metallicRoughnessTexture) << 32 |
                 idx(m.emissiveTexture) << 48;
  if ((key >> 16) == 0) return static_cast<uint32_t>(key);  // a plain texture is its own set
  auto it = textureSets_.find(key);
  if (it != textureSets_.end()) return it->second;
  // Sets of several textures are numbered from the top down, away from plain texture numbers.
  auto index = static_cast<uint32_t>(0xFFFF - textureSets_.size());
  textureSets_.emplace(key, index);
  return index;
}

void Renderer::attachWindow(Window& w) {
  window_ = &w;
  gpu_ = GpuRenderer::create(*this);
  if (!gpu_) log::error("renderer: could not set up drawing; the window stays empty");
}

void Renderer::detachWindow(Window& w) {
  if (window_ != &w) return;
  gpu_.reset();  // while the window's context is still current
  window_ = nullptr;
}

const FrameData& Renderer::prepareFrame(int width, int height) {
  FrameData& f = frame_;
  f.passes.clear();
  f.batches.clear();
  f.shadowBatches.clear();
  f.instances.clear();
  f.joints.clear();
  f.lights.clear();
  f.width = width;
  f.height = height;
  stats_ = {};

  // Lights: the first one with shadows leads, so the shader finds it at index 0.
  const Light* shadowLight = nullptr;
  for (Light* l : lights_)
    if (l->shadows) {
      shadowLight = l;
      break;
    }
  // Lights past kMaxLights are dropped, which is why the shadowed one goes in first. Other lights
  // get strength 0 even if they ask for shadows, so at most one casts them.
  auto pushLight = [&](const Light* l, bool withShadow) {
    if (f.lights.size() >= FrameData::kMaxLights) return;
    f.lights.push_back({glm::normalize(l->direction()), glm::vec3(l->color) * l->intensity,
                        withShadow ? std::clamp(l->shadowStrength, 0.0f, 1.0f) : 0.0f});
  };
  if (shadowLight) pushLight(shadowLight, true);
  for (Light* l : lights_)
    if (l != shadowLight) pushLight(l, false);
  // Comes from the first light in list order, which need not be the shadowed light at f.lights[0].
  f.ambient = lights_.empty() ? glm::vec3(0.55f) : glm::vec3(lights_[0]->ambient);

  Sky* sky = activeSky();
  f.sky = sky && sky->skyMaterial ? sky->skyMaterial : defaultSkyMaterial();
  f.fogDensity = f.sky->getFloat("_FogDensity", 0.0035f);
  f.exposure = f.sky->getFloat("_Exposure", 1.0f);
  // Wrapped each hour while still a double, so the float keeps steps well under a millisecond
  // however long the program runs.
  f.time = static_cast<float>(std::fmod(engine_.unscaledTime(), 3600.0));

  // Every renderer's world placement, once per frame whatever the number of cameras.
  objects_.clear();
  for (MeshRenderer* r : renderers_) {
    const Mesh* mesh = r->meshData();
    if (!mesh) continue;
    glm::mat4 m = r->transform().localToWorld();
    // The longest axis scales the bounding sphere, so it still encloses an unevenly scaled mesh:
    // scale (1, 2, 3) turns radius 0.5 into 1.5.
    float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    if (r->skinned()) {
      // The joints place the vertices; the bounds hold every joint and the mesh's reach around it.
      auto first = static_cast<uint32_t>(f.joints.size());
      auto count = static_cast<uint32_t>(r->appendJointMatrices(f.joints));
      glm::vec3 lo(1e30f), hi(-1e30f);
      for (uint32_t j = first; j < first + count; ++j) {
        glm::vec3 p(f.joints[j] * glm::vec4(mesh->boundsCenter, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      // The model matrix is identity because the joint matrices already place the vertices in the
      // world; the object's own matrix would move them twice.
      objects_.push_back({glm::mat4(1.0f), (lo + hi) * 0.5f,
                          glm::length(hi - lo) * 0.5f + mesh->boundsRadius * std::max(scale, 1.0f), r, first, count});
      ++stats_.skinned;
      continue;
    }
    objects_.push_back({m, glm::vec3(m * glm::vec4(mesh->boundsCenter, 1.0f)), mesh->boundsRadius * scale, r});
  }
  stats_.objects = static_cast<int>(objects_.size());

  // Sorted in a copy so that cameras_ keeps its own order; the stable sort then uses that order
  // for equal depths.
  sortedCameras_.assign(cameras_.begin(), cameras_.end());
  std::stable_sort(sortedCameras_.begin(), sortedCameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  // Appends after earlier cameras' batches. The starting value of last has bit 62 set, which no
  // state has, so a pass's first item opens its own batch instead of growing the previous
  // camera's.
  auto emitBatches = [&](std::vector<DrawBatch>& out, bool shadow) {
    // items_ is sorted; consecutive items with the same state share one instanced draw.
    uint64_t last = ~uint64_t(0);
    for (const Item& it : items_) {
      const Object& o = objects_[it.object];
      const MeshRenderer* r = o.renderer;
      const Mesh* mesh = r->meshData();
      const SubMesh& sm = mesh->subMeshes[it.subMesh];
      const Material* mat = r->materialForSlot(it.subMesh);
      uint32_t set = 0;
      uint8_t shader = 0;
      bool transparent = false;
      if (!shadow && mat) {
        set = textureSetIndex(*mat);
        shader = mat->shader == ShaderKind::Lit ? 0 : 1;
        transparent = mat->transparent;
      }
      // Worked out again rather than read from the item's key, because transparent keys hold
      // depth. Neighbours in depth order with equal state can still share a draw without changing
      // that order.
      uint64_t state =
          shadow ? stateKey(0, 0, mesh->id, it.subMesh, false)
                 : stateKey(shader, set, mesh->id, it.subMesh, r->receiveShadows) ^ (transparent ? 1ull << 63 : 0);
      // A skinned renderer is posed on its own: it shares its draw with nothing.
      if (state != last || out.empty() || o.jointCount || out.back().jointCount) {
        DrawBatch b;
        b.mesh = mesh->id;
        b.subMesh = it.subMesh;
        if (!shadow && mat) {
          auto idx = [&](const AssetRef& t) { return t.empty() ? 0u : textureIndex(t.name); };
          b.texture = idx(mat->texture);
          b.normalTexture = idx(mat->normalTexture);
          b.metalRoughTexture = idx(mat->metallicRoughnessTexture);
          b.emissiveTexture = idx(mat->emissiveTexture);
        }
        b.shader = shader;
        b.transparent = transparent;
        b.receiveShadows = r->receiveShadows;
        b.firstInstance = static_cast<uint32_t>(f.instances.size());
        b.firstJoint = o.firstJoint;
        b.jointCount = o.jointCount;
        out.push_back(b);
        last = state;
      }
      // Colour, tiling and surface values travel per instance, so different materials with the
      // same shader and textures can share one draw.
      glm::vec4 color = (mat ? mat->color : sm.defaultColor) * r->color;
      glm::vec4 uv = mat ? glm::vec4(mat->tiling, mat->offset) : glm::vec4(1, 1, 0, 0);
      glm::vec4 surface = mat ? glm::vec4(mat->metallic, mat->roughness, mat->normalScale, mat->getFloat("_Wave"))
                              : glm::vec4(0.0f, 0.8f, 1.0f, 0.0f);
      glm::vec4 emissive = mat ? glm::vec4(mat->emissive, mat->getFloat("_Tile")) : glm::vec4(0.0f);
      f.instances.push_back({o.model, color, uv, surface, emissive});
      ++out.back().instanceCount;
    }
  };

  for (Camera* cam : sortedCameras_) {
    CameraPass pass;
    pass.camera = cam;
    pass.view = cam->viewMatrix();
    pass.projection = cam->projectionMatrix();
    pass.viewProjection = pass.projection * pass.view;
    pass.eye = cam->transform().position();
    glm::vec4 rc = glm::clamp(cam->rect, glm::vec4(0.0f), glm::vec4(1.0f));
    // Width and height are at least one pixel. A rect of (0.5, 0, 0.5, 1) on 1920 x 1080 gives
    // (960, 0, 960, 1080).
    pass.viewport = glm::ivec4(int(rc.x * float(width)), int(rc.y * float(height)),
                               std::max(1, int(rc.z * float(width))), std::max(1, int(rc.w * float(height))));
    pass.clear = static_cast<int>(cam->clearFlags);
    pass.clearColor = cam->backgroundColor;
    glm::vec3 forward = cam->transform().forward();

    Frustum frustum(pass.viewProjection);
    items_.clear();
    for (uint32_t i = 0; i < objects_.size(); ++i) {
      const Object& o = objects_[i];
      if (!frustum.sees(o.center, o.radius)) continue;
      const MeshRenderer* r = o.renderer;
      const Mesh* mesh = r->meshData();
      for (uint32_t s = 0; s < mesh->subMeshes.size(); ++s) {
        const Material* mat = r->materialForSlot(s);
        uint64_t key;
        if (mat && mat->transparent) {
          // Far to near, after everything opaque.
          float d = glm::dot(o.center - pass.eye, forward);
          uint32_t bits;
          float inv = -d;
          std::memcpy(&bits, &inv, sizeof bits);
          // Makes the float's bits sort as an unsigned number: negatives are inverted, others get
          // the top bit. Depths 10 and 2 become -10 and -2, then 0x3EDFFFFF and 0x3FFFFFFF, so the
          // farther one comes first. Bit 63 of the key puts these after opaque items.
          bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
          key = (1ull << 63) | (uint64_t(bits) << 16) | (mesh->id & 0xFFFF);
        } else {
          uint32_t shader = mat && mat->shader != ShaderKind::Lit ? 1 : 0;
          uint32_t tex = mat ? textureSetIndex(*mat) : 0;
          key = stateKey(shader, tex, mesh->id, s, r->receiveShadows);
        }
        items_.push_back({key, i, s});
      }
    }
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.key != b.key ? a.key < b.key : a.object < b.object; });
    pass.firstBatch = static_cast<uint32_t>(f.batches.size());
    emitBatches(f.batches, false);
    pass.batchCount = static_cast<uint32_t>(f.batches.size()) - pass.firstBatch;
    stats_.instances += static_cast<int>(items_.size());

    // The shadow map covers the camera's view out to shadowDistance metres: a sphere around
    // that slice of the view, so it does not swim as the camera turns, and its texels snapped
    // so shadows do not crawl as it moves.
    if (shadowLight) {
      pass.shadows = true;
      // The inner max keeps the upper bound from falling below 5, since std::clamp needs ordered
      // bounds.
      float dist = std::clamp(shadowLight->shadowDistance, 5.0f, std::max(5.0f, cam->farClipPlane));
      float nearD = cam->nearClipPlane;
      float tanY = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
      float aspect = float(pass.viewport.z) / float(std::max(1, pass.viewport.w));
      float diag = std::sqrt(1.0f + aspect * aspect) * tanY;  // corner spread per metre of depth
      // The centre along the view that is equally far from the near and the far corners.
      float zc = std::clamp(
          (dist * dist * (1 + diag * diag) - nearD * nearD * (1 + diag * diag)) / (2 * (dist - nearD)), nearD, dist);
      // Measured to the far corners. A square 60-degree view from 0.5 to 50 m has diag squared
      // 2/3, zc about 42.1 and radius about 41.6. If zc was clamped to dist, the far corners are
      // the farthest and still fit.
      float radius = std::sqrt((dist - zc) * (dist - zc) + dist * dist * diag * diag);
      glm::vec3 dir = f.lights[0].direction;
      glm::vec3 centre = pass.eye + forward * zc;
      // lookAt needs an up vector not parallel to the view, so a nearly vertical light uses Z
      // instead of Y.
      glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
      // Looks from the origin, not the camera, so the texel grid stays fixed in the world while
      // the centre moves over it in whole texels.
      glm::mat4 lightView = glm::lookAt(glm::vec3(0), dir, up);
      glm::vec3 ls = glm::vec3(lightView * glm::vec4(centre, 1.0f));
      float half = radius, texel = 2.0f * half / float(FrameData::kShadowMapSize);
      ls.x = std::floor(ls.x / texel) * texel;
      ls.y = std::floor(ls.y / texel) * texel;
      // The light looks down its negative z, hence -ls.z. The box reaches 150 m either side of the
      // centre, so casters between the light and the view are kept.
      glm::mat4 proj = glm::ortho(ls.x - half, ls.x + half, ls.y - half, ls.y + half, -ls.z - 150.0f, -ls.z + 150.0f);
      pass.lightViewProjection = proj * lightView;
      pass.shadowTexelWorld = texel;

      // Culls all objects again, since one outside the camera's view can still throw a shadow into
      // it. items_ can be reused because its batches and count were already taken.
      Frustum box(pass.lightViewProjection);
      items_.clear();
      for (uint32_t i = 0; i < objects_.size(); ++i) {
        const Object& o = objects_[i];
        if (!o.renderer->castShadows || !box.sees(o.center, o.radius)) continue;
        const Mesh* mesh = o.renderer->meshData();
        for (uint32_t s = 0; s < mesh->subMeshes.size(); ++s) {
          const Material* mat = o.renderer->materialForSlot(s);
          if (mat && (mat->transparent || mat->shader == ShaderKind::Sky)) continue;
          // No shader or texture in the key, so objects with different materials share a shadow
          // draw when mesh and sub-mesh match.
          items_.push_back({stateKey(0, 0, mesh->id, s, false), i, s});
        }
      }
      std::sort(items_.begin(), items_.end(),
                [](const Item& a, const Item& b) { return a.key != b.key ? a.key < b.key : a.object < b.object; });
      pass.firstShadowBatch = static_cast<uint32_t>(f.shadowBatches.size());
      emitBatches(f.shadowBatches, true);
      pass.shadowBatchCount = static_cast<uint32_t>(f.shadowBatches.size()) - pass.firstShadowBatch;
      stats_.shadowInstances += static_cast<int>(items_.size());
    }
    f.passes.push_back(pass);
  }
  stats_.cameras = static_cast<int>(f.passes.size());
  stats_.batches = static_cast<int>(f.batches.size());
  stats_.shadowBatches = static_cast<int>(f.shadowBatches.size());
  return f;
}

const UiDrawList& Renderer::prepareUi(int width, int height) {
  painter_.paint(engine_, *this, width, height, ui_, fonts_);
  // Must follow prepareFrame, which resets stats_.
  stats_.uiQuads = static_cast<int>(ui_.quadCount());
  return ui_;
}

// Relies on render() having checked window_ and gpu_.
void Renderer::drawUi() {
  glm::ivec2 size = window_->drawableSize();
  prepareUi(size.x, size.y);
  gpu_->drawUi(ui_, fonts_);
}

void Renderer::render() {
  if (!window_ || !gpu_) return;
  glm::ivec2 size = window_->drawableSize();
  prepareFrame(size.x, size.y);
  gpu_->beginFrame(frame_);
  gpu_->drawScene(frame_);
  drawUi();
  gpu_->endFrame();
}

}  // namespace ys
