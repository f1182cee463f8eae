// Engine core speed: the frame loop, delayed calls and scene loading.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"

namespace ys::bench {

class Spinner : public Component {
 public:
  float angle = 0, speed = 90;
  int hits = 0;
  void onUpdate() override { angle += speed * Time::deltaTime(); }
  void ping() { ++hits; }
};

class Tag2 : public Component {
 public:
  Ref<SceneObject> target;
  std::string label;
  float weight = 1;
};

YS_COMPONENT(Spinner, t) {
  t.field("speed", &Spinner::speed);
  t.op("ping", &Spinner::ping);
}
YS_COMPONENT(Tag2, t) {
  t.field("target", &Tag2::target);
  t.field("label", &Tag2::label);
  t.field("weight", &Tag2::weight);
}

// One frame of 10,000 active components that each have an every-frame hook.
void BM_FrameOf10kUpdaters(benchmark::State& state) {
  log::toStderr(false);
  Engine engine;
  for (int i = 0; i < 10000; ++i) {
    std::string name = "o";  // appended, not "o" + ...: GCC 12 at -O3 warns falsely on that form
    name += std::to_string(i);
    engine.createObject(std::move(name)).addComponent<Spinner>();
  }
  engine.frame(Engine::kFixedDelta);
  for (auto _ : state) engine.frame(Engine::kFixedDelta);
  state.counters["components"] = 10000;
}
BENCHMARK(BM_FrameOf10kUpdaters)->Unit(benchmark::kMicrosecond);

// Schedules and runs one delayed call while `n` others are pending: the cost per call should
// grow with log n only.
void BM_DelayedCallWithPending(benchmark::State& state) {
  log::toStderr(false);
  const int64_t pending = state.range(0);
  Engine engine;
  auto& s = engine.createObject("s").addComponent<Spinner>();
  const OpInfo* ping = s.typeInfo()->op("ping");
  for (int64_t i = 0; i < pending; ++i) engine.scheduleCall(s, *ping, 1e6 + static_cast<double>(i));
  engine.frame(Engine::kFixedDelta);
  constexpr int kBatch = 256;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) engine.scheduleCall(s, *ping, 0.0);
    engine.frame(Engine::kFixedDelta);  // runs the batch
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["pending"] = static_cast<double>(pending);
}
BENCHMARK(BM_DelayedCallWithPending)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

std::string bigScene(int objects) {
  std::string s = R"({"name": "Big", "objects": [)";
  for (int i = 0; i < objects; ++i) {
    if (i) s += ",";
    s +=
        R"({"name": "o)" + std::to_string(i) + R"(", "tag": "packages", "position": [)" + std::to_string(i) +
        R"(, 0, 1], "components": [{"type": "Spinner", "fields": {"speed": 45}}, {"type": "Tag2", "fields": {"target": "o)" +
        std::to_string(i / 2) + R"(", "label": "crate", "weight": 2.5}}]})";
  }
  return s + "]}";
}

// Loading a scene file of 5,000 objects with two components each: parse, build, wire, activate.
void BM_LoadScene5000(benchmark::State& state) {
  log::toStderr(false);
  const std::string text = bigScene(5000);
  Engine engine;
  for (auto _ : state) {
    SceneDesc d = parseSceneText(text, "scenes/Big.json", engine.contentDir());
    engine.activateScene(d);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

// The two halves of a load: reading the file (a worker thread's part in a background load) and
// building, wiring and activating the objects (the main thread's part).
void BM_ParseScene5000(benchmark::State& state) {
  const std::string text = bigScene(5000);
  for (auto _ : state) benchmark::DoNotOptimize(parseSceneText(text, "scenes/Big.json", YS_CONTENT_DIR));
}
BENCHMARK(BM_ParseScene5000)->Unit(benchmark::kMillisecond);

void BM_ActivateScene5000(benchmark::State& state) {
  log::toStderr(false);
  Engine engine;
  const SceneDesc d = parseSceneText(bigScene(5000), "scenes/Big.json", engine.contentDir());
  for (auto _ : state) engine.activateScene(d);
}
BENCHMARK(BM_ActivateScene5000)->Unit(benchmark::kMillisecond);

}  // namespace ys::bench

BENCHMARK_MAIN();
