// A scene file from outside: parsed and built into objects, or refused with errors.
#include "fuzz_support.h"
#include "platform/core/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ys::fuzz::QuietEngine* quiet = new ys::fuzz::QuietEngine;
  ys::Engine& e = quiet->engine();
  try {
    ys::SceneDesc scene = ys::parseSceneText(ys::fuzz::text(data, size), "fuzz.json", e.contentDir());
    e.activateScene(scene);
  } catch (const ys::SceneLoadError&) {
  }
  return 0;
}
