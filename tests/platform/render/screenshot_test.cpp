/*
 * Compares real pixels with what the scene should show. The first test opens a window, runs a few
 * frames, writes the picture to a PNG, decodes it again and looks for the box where the camera
 * projects it. The second points DISPLAY at a server that does not answer and expects no window
 * and a logged reason.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/ui/picture.h"
#include "support/test_support.h"

namespace ys {
namespace {

struct Shot {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  glm::ivec3 at(int x, int y) const {
    // Four bytes a pixel, row after row from the top: in a picture 640 wide, (2, 1) starts at byte
    // 2568. The caller must keep x and y inside the picture.
    const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
};

// A missing or unreadable file gives a picture of size 0 by 0, which the caller's size checks then
// catch.
Shot readPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Shot s;
  if (auto pic = Picture::decode(bytes)) {
    s.w = pic->width();
    s.h = pic->height();
    s.px = pic->rgba();
  }
  return s;
}

// Red must be more than twice each other channel: (200, 60, 60) passes, (200, 110, 60) does not,
// since 220 exceeds 200.
bool reddish(glm::ivec3 c) { return c.r > 90 && c.g * 2 < c.r && c.b * 2 < c.r; }

// A camera, a light, a red box in front of the camera on a grey ground: the picture must show
// the sky, the ground and the box where the camera projects it.
TEST(Screenshot, ShowsTheRedBoxWhereTheCameraSeesIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")";
  Engine engine;
  auto window = Window::create(engine, WindowOptions{640, 360, false, true, "screenshot test"});
  ASSERT_TRUE(window) << "a display is set but no GL 3.3 core window opens";

  SceneObject& cam = engine.createObject("camera");
  cam.transform().setPosition({0, 2.5f, -7});
  cam.transform().lookAt({0, 0.5f, 0});
  auto& camera = cam.addComponent<Camera>();
  SceneObject& sun = engine.createObject("sun");
  sun.transform().setEulerAngles({50, -30, 0});
  sun.addComponent<Light>();
  SceneObject& ground = engine.createObject("ground");
  ground.transform().setLocalScale({3, 1, 3});
  ground.addComponent<MeshRenderer>().setMesh("plane");
  ground.getComponent<MeshRenderer>()->color = {0.5f, 0.5f, 0.5f, 1};
  SceneObject& box = engine.createObject("box");
  box.transform().setPosition({0, 0.5f, 0});
  auto& boxRenderer = box.addComponent<MeshRenderer>();
  boxRenderer.setMesh("box");
  boxRenderer.color = {0.9f, 0.1f, 0.1f, 1};

  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(window->pumpEvents());
    engine.frame(1.0 / 60.0);
    window->present();
  }
  auto file = std::filesystem::temp_directory_path() / "ys_screenshot_test.png";
  // Clears a picture left by an earlier run, which could otherwise be taken for this one.
  std::filesystem::remove(file);
  ASSERT_TRUE(window->writeScreenshot(file));
  Shot pic = readPng(file);
  ASSERT_EQ(pic.w, 640);
  ASSERT_EQ(pic.h, 360);

  std::set<int> colours;
  for (int y = 0; y < pic.h; y += 7)
    for (int x = 0; x < pic.w; x += 7) {
      glm::ivec3 c = pic.at(x, y);
      // Sixteen steps a channel, packed into 12 bits, so slight shading does not count as many
      // colours: (230, 25, 25) becomes 14, 1, 1, or 3601.
      colours.insert((c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16));
    }
  EXPECT_GT(colours.size(), 8u) << "the picture is nearly blank";

  glm::vec3 p = camera.worldToScreenPoint(box.transform().position());
  int cx = int(p.x), cy = int(p.y);
  // Keeps the 9 by 9 block sampled next, which reaches 4 pixels each way, inside the picture.
  ASSERT_TRUE(cx > 5 && cx < pic.w - 5 && cy > 5 && cy < pic.h - 5);
  int red = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) red += reddish(pic.at(cx + dx, cy + dy));
  // At least 71 of the 81 samples must be red, which leaves room for ten that miss.
  EXPECT_GT(red, 70) << "the box's red is not where the camera projects it (" << cx << ", " << cy << ")";
  // Far to the side of the box there is no red: ground below, sky above.
  EXPECT_FALSE(reddish(pic.at(20, pic.h - 20)));
  EXPECT_FALSE(reddish(pic.at(20, 20)));
  glm::ivec3 sky = pic.at(pic.w / 2, 10);
  EXPECT_GT(sky.b, sky.r) << "the top of the picture should be sky";
  glm::ivec3 floor = pic.at(40, pic.h - 10);
  EXPECT_LT(std::abs(floor.r - floor.g), 20) << "the ground should be grey";
}

TEST(Screenshot, WithoutADisplayThereIsNoVisibleWindowAndTheLogSaysWhy) {
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  ::setenv("DISPLAY", ":9999", 1);  // no server listens there
  Engine engine;
  test::LogCapture logs;
  auto window = Window::create(engine, WindowOptions{});
  // The environment belongs to the whole process, so it is put back before the checks and later
  // tests find their display again.
  if (display.empty())
    ::unsetenv("DISPLAY");
  else
    ::setenv("DISPLAY", display.c_str(), 1);
  EXPECT_FALSE(window);
  EXPECT_TRUE(logs.hasError("window:"));
  EXPECT_FALSE(engine.system<Renderer>().hasWindow());
}

}  // namespace
}  // namespace ys
