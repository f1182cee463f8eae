// Rendering costs: the CPU time to prepare and submit one frame of 2,000 visible objects, and
// the frame time of a yard scene at 1280x720 in a window (under Xvfb that is Mesa's software
// renderer). The window benchmarks need a display and say so when there is none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sky.h"
#include "platform/render/window.h"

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

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
