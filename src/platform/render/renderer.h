#pragma once
// The renderer: draws every active camera's view of the scene in the engine's render phase,
// then the user interface over it. It draws only while a window is attached; headless runs and
// tests without a window make no GPU calls at all, though components keep their state.
//
// Per frame it walks only the lists of enabled renderers, cameras and lights (kept by their
// enable and disable hooks), never the scene, and reuses its buffers: no allocation once the
// scene has settled. Draw calls are batched by mesh, sub-mesh, shader and texture and drawn
// instanced, each instance carrying its own matrix and colour. A skinned renderer is drawn on its
// own, with its joints' matrices (posed once a frame on the CPU, deformed on the GPU, in the
// shadow pass too).
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/render/ui_draw_list.h"
#include "platform/render/ui_painter.h"

namespace ys {

class MeshRenderer;
class Camera;
class Light;
class Sky;
class Window;
class GpuRenderer;

struct RenderStats {
  int cameras = 0;
  int objects = 0;    // renderers considered
  int instances = 0;  // sub-mesh instances drawn by all cameras
  int batches = 0;    // instanced draw calls of the scene (all cameras)
  int shadowBatches = 0;
  int shadowInstances = 0;
  int skinned = 0;  // skinned renderers posed this frame
  int uiQuads = 0;
};

// What a frame draws, built on the CPU before any GPU work.
struct InstanceData {
  glm::mat4 model;
  glm::vec4 color;
  glm::vec4 uvTransform;  // texture coordinates * xy + zw
  glm::vec4 surface;      // metallic, roughness, normal-map strength, wave height (water)
  glm::vec4 emissive;     // sRGB emission; w: metres a texture repeat covers on the object's faces
                          // (0: the mesh's own coordinates; negative: turned a quarter)
};
struct DrawBatch {
  uint32_t mesh = 0;
  uint32_t subMesh = 0;
  uint32_t texture = 0;  // 0: none; else Renderer::textureName(texture)
  uint32_t normalTexture = 0, metalRoughTexture = 0, emissiveTexture = 0;
  uint8_t shader = 0;  // ShaderKind
  bool transparent = false;
  bool receiveShadows = true;
  uint32_t firstInstance = 0;
  uint32_t instanceCount = 0;
  // A skinned mesh: its joints' matrices in FrameData::joints (one instance, placed by them).
  uint32_t firstJoint = 0;
  uint32_t jointCount = 0;
};
struct CameraPass {
  const Camera* camera = nullptr;
  glm::mat4 view{1}, projection{1}, viewProjection{1};
  glm::vec3 eye{0};
  glm::ivec4 viewport{0};  // pixels, bottom-left origin
  int clear = 0;           // CameraClear
  glm::vec4 clearColor{0};
  uint32_t firstBatch = 0, batchCount = 0;
  bool shadows = false;
  glm::mat4 lightViewProjection{1};
  float shadowTexelWorld = 0.05f;  // metres a shadow-map texel covers
  uint32_t firstShadowBatch = 0, shadowBatchCount = 0;
};
struct LightData {
  glm::vec3 direction{0, -1, 0};  // the way the light travels
  glm::vec3 color{1};
  float shadowStrength = 0;
};
struct FrameData {
  std::vector<CameraPass> passes;
  std::vector<DrawBatch> batches;
  std::vector<DrawBatch> shadowBatches;
  std::vector<InstanceData> instances;  // scene and shadow batches index into it
  std::vector<glm::mat4> joints;        // skinning matrices of this frame's skinned renderers
  std::vector<LightData> lights;        // at most kMaxLights; lights[0] may cast shadows
  glm::vec3 ambient{0.38f, 0.4f, 0.45f};
  std::shared_ptr<Material> sky;
  // The sky's colours (sRGB); the horizon is also the fog's colour, so far things melt into it.
  glm::vec3 zenith{0.2f, 0.42f, 0.78f}, horizon{0.74f, 0.83f, 0.92f};
  float fogDensity = 0.0035f;  // per metre; the sky material's "_FogDensity"
  float exposure = 1.0f;
  float time = 0.0f;  // seconds, for water and clouds
  int width = 0, height = 0;
  static constexpr size_t kMaxLights = 4;
  static constexpr int kShadowMapSize = 2048;  // texels a side
};

class Renderer : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Renderer;
  explicit Renderer(Engine& engine);
  ~Renderer() override;

  void render() override;

  // Builds this frame's draw lists for a screen of that size (no GPU work). render() calls it;
  // benchmarks and tests call it directly.
  const FrameData& prepareFrame(int width, int height);
  const FrameData& frame() const { return frame_; }
  const RenderStats& stats() const { return stats_; }
  // The user interface of this frame (built by render(), or by prepareUi for tests).
  const UiDrawList& prepareUi(int width, int height);
  bool hasWindow() const { return window_ != nullptr; }

  // Kept by the components' enable and disable hooks.
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void add(Camera& c);
  void remove(Camera& c);
  void add(Light& l);
  void remove(Light& l);
  void add(Sky& s);
  void remove(Sky& s);
  const std::vector<Camera*>& cameras() const { return cameras_.items(); }
  Sky* activeSky() const { return skies_.empty() ? nullptr : skies_[0]; }

  // Textures by asset name ("textures/crate.png", or a model's own "models/x.glb#0"): a small
  // number the batches carry.
  uint32_t textureIndex(const std::string& name);
  const std::string& textureName(uint32_t index) const { return textureNames_[index]; }
  // Its size in pixels, read once from the file; 0 x 0 when it cannot be read.
  glm::ivec2 textureSize(uint32_t index);

  // The window attaches itself on creation and detaches before its GL context goes.
  void attachWindow(Window& w);
  void detachWindow(Window& w);
  Window* window() const { return window_; }
  GpuRenderer* gpu() const { return gpu_.get(); }

 private:
  void drawUi();

  Engine& engine_;
  ComponentList<MeshRenderer> renderers_;
  ComponentList<Camera> cameras_;
  ComponentList<Light> lights_;
  ComponentList<Sky> skies_;
  std::vector<std::string> textureNames_{""};
  std::unordered_map<std::string, uint32_t> textureIndex_;
  std::vector<glm::ivec2> textureSizes_{glm::ivec2(0)};  // -1: not read yet
  // The four textures of a material, numbered as one for the batch keys.
  uint32_t textureSetIndex(const Material& m);
  std::unordered_map<uint64_t, uint32_t> textureSets_;

  // Per-frame scratch, kept between frames.
  struct Object {
    glm::mat4 model;
    glm::vec3 center;
    float radius;
    const MeshRenderer* renderer;
    uint32_t firstJoint = 0, jointCount = 0;  // a skinned renderer's matrices in frame_.joints
  };
  struct Item {
    uint64_t key;
    uint32_t object;
    uint32_t subMesh;
  };
  std::vector<Object> objects_;
  std::vector<Item> items_;
  std::vector<Camera*> sortedCameras_;
  FrameData frame_;
  RenderStats stats_;

  UiPainter painter_;
  UiDrawList ui_;
  std::vector<const FontAtlas*> fonts_;

  Window* window_ = nullptr;
  std::unique_ptr<GpuRenderer> gpu_;
};

}  // namespace ys
