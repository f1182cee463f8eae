// A screenshot of the real GamePlay scene, taken by the yardshift binary as anyone would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui/picture.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(GamePlayScreenshot, ShowsTheSkyTheForkliftAndTheObjectiveBox) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display: run the tests under xvfb-run";
  fs::path dir = ys::test::freshTestDir("gameplay-shot");
  fs::path png = dir / "level1.png";
  std::string cmd = std::string(YS_BINARY) + " --scene GamePlay --level 1 --frames 30 --screenshot " + png.string() +
                    " --data-dir " + (dir / "data").string();
  auto run = ys::test::runCommand(cmd);
  ASSERT_EQ(run.code, 0) << run.output;
  std::ifstream in(png, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  auto pic = ys::Picture::decode(bytes, &error);
  ASSERT_TRUE(pic) << error;
  ASSERT_EQ(pic->width(), 1280);
  ASSERT_EQ(pic->height(), 720);
  auto at = [&](int x, int y) {
    const uint8_t* p = &pic->rgba()[static_cast<size_t>((y * pic->width() + x) * 4)];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Sky above the horizon, clear of the buttons: bluer than it is red.
  for (int x : {20, 1000}) {
    auto c = at(x, 80);
    EXPECT_GT(c[2], c[0] + 30) << "sky at x " << x;
  }
  // The forklift's orange body fills the bottom middle, right ahead of the chase camera.
  auto body = at(640, 650);
  EXPECT_GT(body[0], 150);
  EXPECT_GT(body[0], body[2] + 100) << "orange, not grey or blue";
  // The objective box is a dark blue panel over the middle of the screen.
  auto box = at(300, 360);
  EXPECT_LT(box[0], 90);
  EXPECT_GT(box[2], box[0]);
  fs::remove_all(dir);
}

}  // namespace
