// A scene from outside that parses: built, then run for a few frames (start hooks, physics,
// input, delayed calls) and replaced by an empty scene.
#include "fuzz_support.h"
#include "platform/core/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ys::fuzz::QuietEngine* quiet = new ys::fuzz::QuietEngine;
  ys::Engine& e = quiet->engine();
  try {
    e.activateScene(ys::parseSceneText(ys::fuzz::text(data, size), "fuzz.json", e.contentDir()));
  } catch (const ys::SceneLoadError&) {
    return -1;  // not kept in the corpus: the parse target covers refusals
  }
  for (int i = 0; i < 8 && !e.quitRequested(); ++i) e.frame(ys::Engine::kFixedDelta);
  e.activateScene(ys::SceneDesc{});
  e.frame(ys::Engine::kFixedDelta);
  return 0;
}
