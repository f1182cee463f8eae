/*
 * Renders a walking, skinned model in a real window, takes two screenshots half a second of
 * animation apart and counts the pixels that differ in two horizontal bands. The engine steps the
 * scene, the window writes its picture to a PNG file, and Picture reads that back as RGBA bytes.
 * The camera's own projection maps world heights to picture rows, so the bands follow the camera's
 * placement. Without a display the test is skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/scene_file.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/ui/picture.h"
#include "support/test_support.h"

namespace ys {
namespace {

// A file that cannot be opened yields no bytes, and decoding nothing gives null, so the caller's
// check on the result covers a missing file too.
std::shared_ptr<const Picture> readShot(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Picture::decode(bytes);
}

// The worker walks on the spot, seen from its side: half a stride apart its legs stand otherwise,
// its shadow moves with them, and its head stays where it was.
TEST(SkinnedScreenshot, AWalkingWorkersLegsChangeTheirPoseBetweenFrames) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")";
  // Declared before the window, which is created from it, so the window is destroyed first.
  Engine engine;
  auto window = Window::create(engine, WindowOptions{480, 480, false, true, "skin test"});
  ASSERT_TRUE(window) << "a display is set but no GL 3.3 core window opens";
  engine.activateScene(parseSceneText(R"({"name": "Walk", "objects": [
      {"name": "cam", "position": [3.2, 1.0, 0], "rotation": [0, -90, 0], "components": [{"type": "Camera"}]},
      {"name": "sun", "rotation": [55, -60, 0], "components": [{"type": "Light", "fields": {"shadows": true}}]},
      {"name": "ground", "components": [{"type": "MeshRenderer", "fields": {"mesh": "plane", "color": [0.5, 0.5, 0.5, 1]}}]},
      {"name": "worker", "components": [{"type": "Model", "fields": {"model": "models/worker.glb"}},
        {"type": "Animator", "fields": {"clips": "models/worker.glb", "defaultState": "walk",
                                        "states": [{"name": "walk", "clip": "walk"}]}}]}]})",
                                      "scenes/Walk.json", YS_CONTENT_DIR));
  auto dir = std::filesystem::temp_directory_path();
  std::shared_ptr<const Picture> shots[2];
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < 30; ++i) {  // half a stride at 60 frames a second
      ASSERT_TRUE(window->pumpEvents());
      engine.frame(1.0 / 60.0);
      window->present();
    }
    auto file = dir / ("ys_walk_" + std::to_string(s) + ".png");
    ASSERT_TRUE(window->writeScreenshot(file));
    shots[s] = readShot(file);
    ASSERT_TRUE(shots[s]);
  }
  EXPECT_GT(engine.system<Renderer>().stats().skinned, 0);
  const Camera& cam = *engine.find("cam")->getComponent<Camera>();
  // Rows of the picture (top-down) at a height of the figure in the world.
  auto row = [&](float y) { return std::clamp(int(cam.worldToScreenPoint({0, y, 0}).y), 0, shots[0]->height() - 1); };
  // The greater height has the smaller row, so the loop runs from toY down to fromY. A pixel
  // counts once when its red, green and blue differences add up to more than 60: 25 + 25 + 25
  // counts, 20 + 20 + 20 does not. Alpha is left out.
  auto changed = [&](float fromY, float toY) {
    int n = 0;
    for (int y = row(toY); y <= row(fromY); ++y)
      for (int x = 0; x < shots[0]->width(); ++x) {
        const uint8_t* a = &shots[0]->rgba()[(size_t(y) * size_t(shots[0]->width()) + size_t(x)) * 4];
        const uint8_t* b = &shots[1]->rgba()[(size_t(y) * size_t(shots[1]->width()) + size_t(x)) * 4];
        n += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
      }
    return n;
  };
  int legs = changed(0.1f, 0.8f), head = changed(1.62f, 1.8f);
  EXPECT_GT(legs, 800) << "the legs stand otherwise half a stride later";
  // With 801 changed leg pixels, the head may have at most 200.
  EXPECT_LT(head * 4, legs) << "the head barely moves (legs " << legs << ", head " << head << ")";
}

}  // namespace
}  // namespace ys
