// Every level played to its completion by the autopilot through the yardshift binary, headless
// with real physics, on two seeds; and each way a level fails, shown by a scripted run.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class Levels : public ::testing::Test {
 protected:
  void SetUp() override { dir = ys::test::freshTestDir("levels"); }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the binary on the GamePlay scene; returns the transcript file's text.
  std::string run(const std::string& name, const std::string& args, const std::string& script = "") {
    std::string cmd = std::string(YS_BINARY) + " --headless --scene GamePlay --data-dir " + (dir / name).string() +
                      " --transcript " + (dir / (name + ".jsonl")).string() + " " + args;
    if (!script.empty()) {
      std::ofstream(dir / (name + ".script.jsonl")) << script;
      cmd += " --script " + (dir / (name + ".script.jsonl")).string();
    }
    auto r = ys::test::runCommand(cmd);
    EXPECT_EQ(r.code, 0) << cmd << "\n" << r.output.substr(0, 4000);
    std::ifstream in(dir / (name + ".jsonl"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<Json> lines(const std::string& text) {
    std::vector<Json> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) out.push_back(Json::parse(l));
    return out;
  }
  static int count(const std::vector<Json>& t, const std::string& kind, const std::string& key, const std::string& v) {
    int n = 0;
    for (auto& l : t)
      if (l["kind"] == kind && l.contains(key) && l[key] == v) ++n;
    return n;
  }
  // The objective texts in the order shown, a repeat of the same text counted once.
  static std::vector<std::string> objectives(const std::vector<Json>& t) {
    std::vector<std::string> out;
    for (auto& l : t)
      if (l["kind"] == "text" && l["path"] == "overlay/dialogScript/dialogText") out.push_back(l["text"]);
    return out;
  }
  fs::path dir;
};

// The levels whose routes the autopilot finishes today; each is held to the same standard, as a
// test of its own so that the levels run side by side.
struct Finished {
  int level;
  std::vector<std::string> texts;
};
const Finished kFinished[] = {
    {1, {"Lift a Wooden Pallet, shift on truck!"}},
    {2, {"Pick another package from truck and lift to destination  !", "Now deliver the Package to Warehouse !"}},
    {3, {"Lift a Concrete Pipe Pallet then Shit to Truck!"}},
    {4,
     {"Pick another package from truck and lift to destination !", "Now deliver the Package to Warehouse !",
      "Pick another package from truck and lift to destination  !"}},
    {5, {"Lift a wrecked Car then shift on truck!"}},
    {6,
     {"Lift 2 Cars,2 Wooden Pallets, Truck is busy on other work so drive it on lifter to WareHouse !",
      "Pick a Car from destination drive to Warehouse !", "Pick a Wooden Pallet from destination drive to Warehouse  !",
      "Pick a Car from destination drive to Warehouse  !"}},
    {7,
     {"Lift 4 Construction Material, shift on truck and drive it to WareHouse !", "Pick up one more package !",
      "Now deliver these Wooden rack to warehouse !", "Pick another package from truck and lift to destination !"}},
    {8,
     {"Lift 4 Different Items, shift on truck and drive it to WareHouse !", "Pick up one more package !",
      "Now deliver these Wooden rack to warehouse !", "Pick another package from truck and lift to destination !",
      "Pick another package from truck and lift to destination  !"}},
};

class LevelsUnderAutopilot : public Levels, public ::testing::WithParamInterface<Finished> {};

TEST_P(LevelsUnderAutopilot, FinishWithAQuarterOfTheTimeLeftOnAnySeed) {
  const Finished& c = GetParam();
  const std::regex outcome(R"(autopilot: level (\d) complete at ([0-9.]+) s with ([0-9.]+) s of ([0-9.]+) s left)");
  for (int seed : {1, 29}) {
    const std::string lvl = std::to_string(c.level);
    SCOPED_TRACE("level " + lvl + " seed " + std::to_string(seed));
    const std::string args = "--level " + lvl + " --autopilot --seed " + std::to_string(seed);
    const std::string text = run("l" + lvl + "s" + std::to_string(seed), args);
    const auto t = lines(text);
    EXPECT_EQ(count(t, "analytics", "event_id", "LevelComplete:levelNumber:" + lvl), 1);
    EXPECT_EQ(count(t, "analytics", "event_id", "LevelFail:levelNumber:" + lvl), 0);
    EXPECT_GE(count(t, "log", "text", "DP Complete"), 1);
    EXPECT_EQ(objectives(t), c.texts);
    bool reported = false;
    for (auto& l : t) {
      std::smatch m;
      const std::string s = l["kind"] == "log" ? l["text"].get<std::string>() : "";
      if (std::regex_match(s, m, outcome)) {
        reported = true;
        EXPECT_EQ(m[1], lvl);
        EXPECT_GE(std::stod(m[3]), 0.25 * std::stod(m[4])) << s;
      }
      if (l.value("level", "") == "error") {
        EXPECT_EQ(s.find("autopilot"), std::string::npos) << s;
      }
    }
    EXPECT_TRUE(reported) << "no completion reported";
    if (seed == 1) {
      EXPECT_TRUE(text == run("again" + lvl, args)) << "the same run twice differs";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelsUnderAutopilot, ::testing::ValuesIn(kFinished),
                         [](const ::testing::TestParamInfo<Finished>& i) {
                           return "Level" + std::to_string(i.param.level);
                         });

TEST_F(Levels, EachWayToFailIsReachedInPlay) {
  struct Case {
    const char* name;
    int level;
    const char* script;
    double seconds;
    double failsAt;  // game seconds, within a frame or two
  };
  const Case cases[] = {
      // Nobody drives: the countdown runs out.
      {"timeout", 1, "", 92, 89.0},
      // Fragile boxes knocked off the rack onto the floor below fail the level 3.0 s later.
      {"dropped", 1, R"({"at": 2.0, "do": "move", "path": "level1/pack2Level1", "to": [-100, 0.05, -36]})", 8, 5.0},
      // The truck driven straight on from the gate road goes over the quay edge.
      {"sea", 2, R"({"at": 0.5, "do": "hold", "control": "gas", "value": 1})", 12, 7.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lvl = std::to_string(c.level);
    const auto t = lines(run(c.name, "--level " + lvl + " --seconds " + std::to_string(c.seconds),
                             std::string(c.script) + (c.script[0] ? "\n" : "")));
    double failed = -1;
    for (auto& l : t)
      if (l["kind"] == "analytics" && l.value("event_id", "") == "LevelFail:levelNumber:" + lvl && failed < 0)
        failed = l["t"].get<double>();
    EXPECT_NEAR(failed, c.failsAt, 0.1);
    EXPECT_EQ(count(t, "analytics", "event_id", "LevelComplete:levelNumber:" + lvl), 0);
  }
}

}  // namespace
