// Screenshots of every level of the real GamePlay scene, taken by the yardshift binary as anyone
// would, checked for what a person looks at first: the sky, the vehicle where it stands, the
// objective box, and a yard that is not one flat colour.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>

#include "platform/ui/picture.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Shot {
  std::shared_ptr<const ys::Picture> pic;
  std::array<int, 3> at(int x, int y) const {
    const uint8_t* p = &pic->rgba()[static_cast<size_t>((y * pic->width() + x) * 4)];
    return {p[0], p[1], p[2]};
  }
  // Share of the pixels in the box that pass the test.
  template <class F>
  double share(int x0, int y0, int x1, int y1, F f) const {
    int n = 0, hit = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2, ++n) hit += f(at(x, y)) ? 1 : 0;
    return n ? double(hit) / n : 0.0;
  }
};

TEST(GamePlayScreenshot, EveryLevelShowsItsSkyVehicleObjectiveAndAYardWithTexture) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display: run the tests under xvfb-run";
  fs::path dir = ys::test::freshTestDir("gameplay-shots");
  // The eight runs side by side: each is one process with its own window.
  std::map<int, std::future<ys::test::CommandResult>> runs;
  for (int level = 1; level <= 8; ++level) {
    std::string cmd = std::string(YS_BINARY) + " --scene GamePlay --level " + std::to_string(level) +
                      " --frames 30 --screenshot " + (dir / ("level" + std::to_string(level) + ".png")).string() +
                      " --data-dir " + (dir / ("data" + std::to_string(level))).string();
    runs[level] = std::async(std::launch::async, [cmd] { return ys::test::runCommand(cmd); });
  }
  for (auto& [level, run] : runs) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto result = run.get();
    ASSERT_EQ(result.code, 0) << result.output;
    std::ifstream in(dir / ("level" + std::to_string(level) + ".png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    Shot s{ys::Picture::decode(bytes, &error)};
    ASSERT_TRUE(s.pic) << error;
    ASSERT_EQ(s.pic->width(), 1280);
    ASSERT_EQ(s.pic->height(), 720);
    // Sky in the top fifth of the screen, between what stands in the yard: bluer than it is red.
    EXPECT_GT(s.share(0, 0, 1280, 144, [](auto c) { return c[2] > c[0] + 25; }), 0.15) << "sky";
    // The levels that start on the forklift open with the objective box: a dark blue panel
    // across the top, its text in white (levels 2 and 4 start in the truck, with no box yet).
    bool truck = level == 2 || level == 4;
    if (!truck) {
      auto box = s.at(140, 300);
      EXPECT_LT(box[0], 70);
      EXPECT_GT(box[2], box[0]);
      EXPECT_GT(s.share(100, 120, 1180, 240, [](auto c) { return c[0] > 220 && c[1] > 220 && c[2] > 220; }), 0.01)
          << "objective text";
    }
    // The vehicle where the chase camera holds it, in its own paint: the forklift yellow, the
    // truck blue.
    double paint = s.share(380, 240, 900, 620, [truck](auto c) {
      return truck ? c[2] > c[0] + 60 && c[2] > 110 : c[0] > 120 && c[1] > 95 && c[2] < 60 && c[0] > c[2] + 90;
    });
    EXPECT_GT(paint, 0.04) << (truck ? "truck blue" : "forklift yellow");
    // No large area of one flat colour in the lower half: the most common colour (to 5 bits a
    // channel) covers less than a third of it.
    std::map<int, int> counts;
    int total = 0;
    for (int y = 360; y < 720; y += 2)
      for (int x = 0; x < 1280; x += 2, ++total) {
        auto c = s.at(x, y);
        ++counts[(c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)];
      }
    int most = 0;
    for (auto& [k, n] : counts) most = std::max(most, n);
    EXPECT_LT(double(most) / total, 0.33) << "flat colour in the lower half";
  }
  fs::remove_all(dir);
}

}  // namespace
