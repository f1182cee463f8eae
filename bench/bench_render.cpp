// Rendering costs: the CPU time to prepare and submit one frame of 2,000 visible objects, and
// the frame time of a yard scene at 1280x720 in a window (under Xvfb that is Mesa's software
// renderer). The window benchmarks need a display and say so when there is none.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sky.h"
#include "platform/render/window.h"
#include "platform/store/settings_store.h"
#include "state/game_constants.h"

namespace ys {
namespace {

const char* kMeshes[] = {"box", "sphere", "cylinder", "barrel", "pallet", "car", "figure", "capsule"};

// 2,000 objects in a 50 x 40 grid in front of the camera, 8 meshes and 4 materials, a shadow
// casting sun and a sky.
void buildCrowd(Engine& engine, int count = 2000) {
  SceneObject& cam = engine.createObject("camera");
  cam.transform().setPosition({0, 30, -45});
  cam.transform().lookAt({0, 0, 25});
  cam.addComponent<Camera>().farClipPlane = 400;
  SceneObject& sun = engine.createObject("sun");
  sun.transform().setEulerAngles({50, -30, 0});
  sun.addComponent<Light>();
  engine.createObject("sky").addComponent<Sky>();
  SceneObject& ground = engine.createObject("ground");
  ground.transform().setLocalScale({12, 1, 12});
  ground.addComponent<MeshRenderer>().setMesh("plane");
  std::shared_ptr<Material> mats[4];
  for (int i = 0; i < 4; ++i) {
    Material m;
    m.color = {0.3f + 0.2f * float(i), 0.5f, 0.9f - 0.2f * float(i), 1};
    mats[i] = Materials::define("bench-" + std::to_string(i), m);
  }
  for (int i = 0; i < count; ++i) {
    SceneObject& o = engine.createObject("thing");
    o.transform().setPosition({float(i % 50) * 1.6f - 40.0f, 0.5f, float(i / 50) * 1.6f});
    o.transform().setEulerAngles({0, float(i * 37 % 360), 0});
    auto& r = o.addComponent<MeshRenderer>();
    r.setMesh(kMeshes[i % 8]);
    r.setMaterial(mats[(i / 8) % 4]);
  }
}

void BM_PrepareFrame2000(benchmark::State& state) {
  log::toStderr(false);
  Engine engine;
  buildCrowd(engine);
  Renderer& r = engine.system<Renderer>();
  r.prepareFrame(1280, 720);
  for (auto _ : state) benchmark::DoNotOptimize(r.prepareFrame(1280, 720).instances.data());
  state.counters["objects"] = double(r.stats().objects);
  state.counters["instances"] = double(r.stats().instances);
  state.counters["drawCalls"] = double(r.stats().batches + r.stats().shadowBatches);
}
BENCHMARK(BM_PrepareFrame2000)->Unit(benchmark::kMillisecond);

// The CPU cost skinning adds: 50 walking workers of 12 joints each in view, each posed by its
// joints once a frame (their skinning matrices, bounds and a draw of their own, shadow included).
void BM_PrepareFrame50SkinnedWorkers(benchmark::State& state) {
  log::toStderr(false);
  Engine engine;
  std::string objects = R"({"name": "cam", "position": [0, 6, -14], "rotation": [20, 0, 0],
      "components": [{"type": "Camera"}]},
      {"name": "sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]})";
  for (int i = 0; i < 50; ++i)
    objects += R"(, {"name": "w", "position": [)" + std::to_string(float(i % 10) * 1.2f - 6.0f) + ", 0, " +
               std::to_string(float(i / 10) * 1.5f) +
               R"(], "components": [{"type": "Model", "fields": {"model": "models/worker.glb"}},
        {"type": "Animator", "fields": {"clips": "models/worker.glb", "defaultState": "walk",
                                        "states": [{"name": "walk", "clip": "walk"}]}}]})";
  engine.activateScene(parseSceneText(R"({"name": "Walkers", "objects": [)" + objects + "]}", "scenes/Walkers.json",
                                      engine.contentDir()));
  engine.frame(1.0 / 60.0);
  Renderer& r = engine.system<Renderer>();
  r.prepareFrame(1280, 720);
  for (auto _ : state) benchmark::DoNotOptimize(r.prepareFrame(1280, 720).joints.data());
  state.counters["skinned"] = double(r.stats().skinned);
  state.counters["drawCalls"] = double(r.stats().batches + r.stats().shadowBatches);
}
BENCHMARK(BM_PrepareFrame50SkinnedWorkers)->Unit(benchmark::kMicrosecond);

std::unique_ptr<Window> openWindow(Engine& engine, benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return nullptr;
  }
  auto w = Window::create(engine, WindowOptions{1280, 720, false, true, "bench"});
  if (!w) state.SkipWithError("no GL 3.3 core window on this display");
  return w;
}

// Prepare plus the GL calls of one frame: the main thread's CPU time (the swap, which waits
// for the GPU, is outside the timing). Under Mesa's software renderer the main thread also
// runs the vertex work that a GPU would do.
void BM_PrepareAndSubmit2000(benchmark::State& state) {
  log::toStderr(false);
  Engine engine;
  auto window = openWindow(engine, state);
  if (!window) return;
  buildCrowd(engine);
  Renderer& r = engine.system<Renderer>();
  r.render();
  window->present();
  for (auto _ : state) {
    r.render();
    state.PauseTiming();
    window->present();
    state.ResumeTiming();
  }
  state.counters["drawCalls"] = double(r.stats().batches + r.stats().shadowBatches);
}
BENCHMARK(BM_PrepareAndSubmit2000)->Unit(benchmark::kMillisecond)->Iterations(30);

// Whole frames of the GamePlay scene (the yard crowd when that scene cannot be loaded here):
// events, the engine's frame with its render phase, and the buffer swap, in wall time.
void BM_FrameGamePlay1280x720(benchmark::State& state) {
  log::toStderr(false);
  Engine engine;
  auto window = openWindow(engine, state);
  if (!window) return;
  bool scene = false;
  try {
    engine.activateScene(parseSceneFile(engine.scenePath("GamePlay"), engine.contentDir()));
    scene = engine.findSystem<Renderer>() && !engine.findSystem<Renderer>()->cameras().empty();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "GamePlay scene: %s\n", e.what());
  }
  if (!scene) buildCrowd(engine, 300);
  for (int i = 0; i < 3; ++i) {
    window->pumpEvents();
    engine.frame(1.0 / 60.0);
    window->present();
  }
  for (auto _ : state) {
    window->pumpEvents();
    engine.frame(1.0 / 60.0);
    window->present();
  }
  state.SetLabel(scene ? "GamePlay scene" : "yard crowd of 300 (GamePlay scene not loadable)");
  if (auto* r = engine.findSystem<Renderer>()) {
    state.counters["instances"] = double(r->stats().instances);
    state.counters["uiQuads"] = double(r->stats().uiQuads);
  }
}
BENCHMARK(BM_FrameGamePlay1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct ViewCost {
  int drawCalls = 0;
  double triangles = 0;
  double textureMB = 0;
};

// What the prepared frame asks of the GPU: draw calls and triangles of every pass (shadow
// map included), and the memory of the textures it samples plus the frame's own targets (the
// multisampled colour and depth, the plain colour and depth, the shadow map).
ViewCost viewCost(Renderer& r, const FrameData& f) {
  ViewCost c;
  std::set<uint32_t> textures;
  auto count = [&](const std::vector<DrawBatch>& batches) {
    for (const DrawBatch& b : batches) {
      ++c.drawCalls;
      c.triangles += double(Meshes::all()[b.mesh]->subMeshes[b.subMesh].indexCount / 3) * b.instanceCount;
      for (uint32_t t : {b.texture, b.normalTexture, b.metalRoughTexture, b.emissiveTexture})
        if (t) textures.insert(t);
    }
  };
  count(f.batches);
  count(f.shadowBatches);
  double bytes = 0;
  for (uint32_t t : textures) {
    glm::ivec2 size = r.textureSize(t);
    bytes += double(size.x) * size.y * 4.0 * 4.0 / 3.0;  // with its mipmaps
  }
  double pixels = double(f.width) * f.height;
  bytes += pixels * 8.0 * 4.0 + pixels * 8.0;  // 4 samples of colour and depth, then one of each
  bytes += double(FrameData::kShadowMapSize) * FrameData::kShadowMapSize * 4.0;
  c.textureMB = bytes / (1024.0 * 1024.0);
  return c;
}

// Every level's busiest view, headless: the GamePlay scene loaded for that level (the load
// timed), the vehicle driven for two seconds, then the chase camera turned about it in eight
// steps; the view with the most draw calls is the one timed. The budgets: render preparation
// 2 ms of CPU, 150 draw calls, 300k triangles, 64 MB of textures and targets, 60 MB resident
// headless, the scene loaded in 100 ms.
void BM_LevelBusiestView(benchmark::State& state) {
  log::toStderr(false);
  SettingsStore store;
  SettingsStore::setCurrent(&store);
  GameConstants::activeLevel = static_cast<int>(state.range(0));
  {
    Engine engine;
    auto t0 = std::chrono::steady_clock::now();
    engine.activateScene(parseSceneFile(engine.scenePath("GamePlay"), engine.contentDir()));
    engine.frame(Engine::kFixedDelta);
    double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    Input::setControl("gas", 1.0f);
    for (int i = 0; i < 120; ++i) engine.frame(Engine::kFixedDelta);
    Input::setControl("gas", 0.0f);
    Renderer& r = engine.system<Renderer>();
    Camera* cam = nullptr;
    for (Camera* c : r.cameras())
      if (!cam || c->depth >= cam->depth) cam = c;
    if (!cam) {
      state.SkipWithError("the GamePlay scene shows no camera");
      SettingsStore::setCurrent(nullptr);
      return;
    }
    Transform& ct = cam->transform();
    glm::vec3 eye = ct.position(), focus = eye + ct.forward() * 8.0f;
    glm::vec3 offset = eye - focus;
    glm::vec3 busiest = eye;
    int most = -1;
    for (int k = 0; k < 8; ++k) {
      glm::vec3 o = glm::vec3(glm::rotate(glm::mat4(1.0f), glm::radians(45.0f * float(k)), glm::vec3(0, 1, 0)) *
                              glm::vec4(offset, 0.0f));
      ct.setPosition(focus + o);
      ct.lookAt(focus);
      int calls = viewCost(r, r.prepareFrame(1280, 720)).drawCalls;
      if (calls > most) {
        most = calls;
        busiest = focus + o;
      }
    }
    ct.setPosition(busiest);
    ct.lookAt(focus);
    for (auto _ : state) benchmark::DoNotOptimize(r.prepareFrame(1280, 720).instances.data());
    ViewCost c = viewCost(r, r.frame());
    state.counters["drawCalls"] = c.drawCalls;
    state.counters["triangles"] = c.triangles;
    state.counters["textureMB"] = c.textureMB;
    state.counters["loadMs"] = loadMs;
    state.counters["residentMB"] = residentMegabytes();
    bool within =
        c.drawCalls <= 150 && c.triangles <= 300000 && c.textureMB <= 64 && loadMs <= 100 && residentMegabytes() <= 60;
    state.SetLabel(within ? "within budget" : "OVER BUDGET");
  }
  SettingsStore::setCurrent(nullptr);
}
BENCHMARK(BM_LevelBusiestView)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

// The same level shown in a window (Mesa's software renderer under Xvfb): the resident memory
// with the driver, against 200 MB.
void BM_LevelWindowedMemory(benchmark::State& state) {
  log::toStderr(false);
  SettingsStore store;
  SettingsStore::setCurrent(&store);
  GameConstants::activeLevel = static_cast<int>(state.range(0));
  {
    Engine engine;
    auto window = openWindow(engine, state);
    if (window) {
      engine.activateScene(parseSceneFile(engine.scenePath("GamePlay"), engine.contentDir()));
      for (int i = 0; i < 10; ++i) {
        window->pumpEvents();
        engine.frame(1.0 / 60.0);
        window->present();
      }
      for (auto _ : state) {
        window->pumpEvents();
        engine.frame(1.0 / 60.0);
        window->present();
      }
      double mb = residentMegabytes();
      state.counters["residentMB"] = mb;
      state.SetLabel(mb <= 200 ? "within budget" : "OVER BUDGET");
    }
  }
  SettingsStore::setCurrent(nullptr);
}
BENCHMARK(BM_LevelWindowedMemory)->DenseRange(1, 8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
