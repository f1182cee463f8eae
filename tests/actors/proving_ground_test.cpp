// The ProvingGround scene: every job played headless by the yardshift binary from its pad, with
// the player's controls held by a script, and checked by its transcript; the goat and the work
// machines, which show only in poses, played in-process on the same scene.
#include "actors/proving_ground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "actors/actors_fixture.h"
#include "actors/animation_loader.h"
#include "actors/crane_animations.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_animation.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Drives from the pad's start onto the pad and stands there on the handbrake.
const char* kOntoPad = R"({"at": 0.5, "do": "click", "path": "overlay/dialogScript/okBtn"}
{"at": 0.6, "do": "hold", "control": "gas", "value": 1}
{"at": 2.6, "do": "hold", "control": "gas", "value": 0}
{"at": 2.6, "do": "hold", "control": "handbrake", "value": 1}
)";

class ProvingGroundRun : public ::testing::Test {
 protected:
  void SetUp() override { dir = freshTestDir("proving"); }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<Json> play(const std::string& job, int level, const std::string& script, int seconds,
                         const std::string& name = "t") {
    std::ofstream(dir / (name + ".script")) << script;
    const std::string cmd = std::string(YS_BINARY) + " --headless --scene ProvingGround --level " +
                            std::to_string(level) + " --job " + job + " --seconds " + std::to_string(seconds) +
                            " --data-dir " + (dir / name).string() + " --script " +
                            (dir / (name + ".script")).string() + " --transcript " + (dir / (name + ".jsonl")).string();
    auto run = runCommand(cmd);
    EXPECT_EQ(run.code, 0) << run.output;
    return readJsonLines(dir / (name + ".jsonl"));
  }

  // What a player sees of a run, in order: logs, label texts and analytics events.
  static std::vector<std::string> story(const std::vector<Json>& t) {
    std::vector<std::string> out;
    for (const auto& l : t) {
      const std::string kind = l.value("kind", "");
      if (kind == "log" && l.value("level", "") == "error" &&
          l["text"].get<std::string>().find("interstitial") == std::string::npos &&
          l["text"].get<std::string>().find("network") == std::string::npos)
        out.push_back("error: " + l["text"].get<std::string>());
      else if (kind == "log")
        out.push_back(l["text"].get<std::string>());
      else if (kind == "text" && l["path"] != "overlay/time")
        out.push_back("text: " + l["text"].get<std::string>());
      else if (kind == "analytics" && l.contains("event_id"))
        out.push_back("event: " + l["event_id"].get<std::string>());
    }
    return out;
  }

  // Each of `want` appears, in this order (other lines between them allowed).
  static void expectInOrder(const std::vector<std::string>& got, const std::vector<std::string>& want,
                            const std::string& what) {
    size_t at = 0;
    for (const auto& w : want) {
      auto it = std::find(got.begin() + static_cast<long>(at), got.end(), w);
      ASSERT_NE(it, got.end()) << what << ": missing \"" << w << "\" in order";
      at = static_cast<size_t>(it - got.begin()) + 1;
    }
  }
  static bool has(const std::vector<std::string>& got, const std::string& line) {
    return std::find(got.begin(), got.end(), line) != got.end();
  }
  static size_t errors(const std::vector<std::string>& got) {
    return static_cast<size_t>(
        std::count_if(got.begin(), got.end(), [](auto& l) { return l.rfind("error: ", 0) == 0; }));
  }

  fs::path dir;
};

TEST_F(ProvingGroundRun, EachJobRunsToItsEnd) {
  const std::string fireTwice = std::string(kOntoPad) + R"({"at": 4.0, "do": "hold", "control": "hose", "value": 1}
{"at": 8.0, "do": "hold", "control": "hose", "value": 0}
{"at": 14.5, "do": "click", "path": "overlay/dialogScript/okBtn"}
{"at": 15.0, "do": "hold", "control": "handbrake", "value": 0}
{"at": 15.0, "do": "hold", "control": "gas", "value": 1}
{"at": 20.4, "do": "hold", "control": "gas", "value": 0}
{"at": 20.4, "do": "hold", "control": "handbrake", "value": 1}
{"at": 21.5, "do": "hold", "control": "hose", "value": 1}
)";
  const std::string fireOnce = std::string(kOntoPad) + R"({"at": 4.0, "do": "hold", "control": "hose", "value": 1}
)";
  const std::string raceThere = R"({"at": 0.5, "do": "click", "path": "overlay/dialogScript/okBtn"}
{"at": 0.6, "do": "hold", "control": "gas", "value": 1}
{"at": 9.0, "do": "hold", "control": "gas", "value": 0}
{"at": 9.0, "do": "hold", "control": "brake", "value": 1}
)";
  struct Case {
    const char* job;
    int level;
    std::string script;
    int seconds;
    std::vector<std::string> inOrder;
    std::vector<std::string> never;
  } cases[] = {
      {"fire",
       1,
       fireOnce,
       16,
       {"job fire", "event: LevelComplete:levelNumber:1"},
       {"text: Now extinguish the city shop"}},
      {"fire",
       5,
       fireTwice,
       34,
       {"job fire", "text: Now extinguish the city shop", "job fire2", "event: LevelComplete:levelNumber:5"},
       {}},
      {"garbage", 3, kOntoPad, 20, {"job garbage", "event: LevelComplete:levelNumber:3"}, {}},
      {"garbage",
       1,
       kOntoPad,
       24,
       {"job garbage", "text: Now Go to Junk Yard and dump the garbage !"},
       {"event: LevelComplete:levelNumber:1"}},
      {"race", 1, raceThere, 26, {"job race", "text: 1 / 2", "text: 2 / 2", "event: LevelComplete:levelNumber:1"}, {}},
      {"rival",
       2,
       kOntoPad,
       20,
       {"job rival", "enemyHitCount: 1", "enemyHitCount: 2", "event: LevelFail:levelNumber:2"},
       {"event: LevelComplete:levelNumber:2"}},
      {"alert", 6, kOntoPad, 6, {"job alert", "1", "1"}, {"2"}},
      {"alert", 3, kOntoPad, 6, {"job alert", "2", "2"}, {"1"}},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.job) + " level " + std::to_string(c.level);
    auto got = story(play(c.job, c.level, c.script, c.seconds));
    expectInOrder(got, c.inOrder, what);
    for (const auto& n : c.never) EXPECT_FALSE(has(got, n)) << what << ": " << n;
    EXPECT_EQ(errors(got), 0u) << what;
  }
}

TEST_F(ProvingGroundRun, TheSameJobTwiceGivesTheSameTranscript) {
  const std::string script = std::string(kOntoPad) + R"({"at": 4.0, "do": "hold", "control": "hose", "value": 1}
)";
  play("fire", 1, script, 8, "a");
  play("fire", 1, script, 8, "b");
  std::ifstream a(dir / "a.jsonl"), b(dir / "b.jsonl");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_FALSE(sa.str().empty());
  EXPECT_EQ(sa.str(), sb.str());
}

TEST_F(ProvingGroundRun, AnUnknownJobIsNamedWithTheJobsThereAre) {
  auto got = story(play("crane", 1, "", 1));
  ASSERT_EQ(errors(got), 1u);
  EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](auto& l) {
    return l.find("no job 'crane'") != std::string::npos && l.find("fire, fire2, garbage") != std::string::npos;
  }));
}

// The scene in-process: the player placed on a pad, the rest by the controls and buttons.
struct Ground {
  Ground() {
    resetGameState(1);
    e.loadScene("ProvingGround");
    runFrames(e, 2);
    player = e.find("player");
  }
  void onPad(const std::string& job) {
    ASSERT_TRUE(e.findObjectOfType<ProvingGround>()->startAt(job));
    SceneObject& pad = *e.find("pads/" + job);
    player->transform().setPosition(pad.transform().position() + glm::vec3(0, 0.6f, 0));
    runFrames(e, 5);
  }
  Engine e;
  SceneObject* player = nullptr;
};

TEST(ProvingGround, TheGoatWalksRunsRamsAndHowls) {
  Ground g;
  g.onPad("goat");
  SceneObject& goat = *g.e.find("goat");
  ASSERT_TRUE(goat.activeInHierarchy());
  auto& clips = *goat.transform().find("model")->getComponent<ClipAnimation>();
  auto& loader = *goat.getComponent<AnimationLoader>();
  SceneObject& runBtn = *g.e.find("pgCanvas/goatButtons/runBtn");
  EXPECT_EQ(clips.current(), "idleBreathe");
  EXPECT_TRUE(goat.getComponent<Rigidbody>()->isKinematic);
  Input::setControl("Vertical", 0.6f);
  runFrames(g.e, 2);
  EXPECT_EQ(clips.current(), "walk");
  EXPECT_TRUE(runBtn.activeSelf());
  EXPECT_FALSE(goat.getComponent<Rigidbody>()->isKinematic);
  callOperation(loader, "run");
  runSeconds(g.e, 1.0);
  EXPECT_EQ(clips.current(), "run");
  callOperation(loader, "attacking");
  runSeconds(g.e, 0.5);
  EXPECT_EQ(clips.current(), "ramAttack");
  runSeconds(g.e, 0.4);
  EXPECT_EQ(clips.current(), "walk");
  callOperation(loader, "Howl");
  runSeconds(g.e, 2.0);
  EXPECT_EQ(clips.current(), "howl");
  Input::setControl("Vertical", 0.0f);
  runSeconds(g.e, 1.0);
  EXPECT_EQ(clips.current(), "idleBreathe");
  EXPECT_FALSE(runBtn.activeSelf());
}

TEST(ProvingGround, EachWorkMachinePadHoldsItsArm) {
  struct Case {
    const char* job;
    const char* joint;
    int axis;
    float held;
  } cases[] = {{"cutter", "cutter/mainBody", 2, 100},
               {"hammer", "hammer/mainBody/hand", 1, 45},
               {"excavator", "excavator/mainBody/hand/tool/scoop", 0, 90},
               {"basket", "basketTruck/truckBasket", 2, 50}};
  for (const Case& c : cases) {
    Ground g;
    SceneObject& joint = *g.e.find(c.joint);
    const glm::quat before = joint.transform().localRotation();
    runFrames(g.e, 3);
    EXPECT_EQ(joint.transform().localRotation(), before) << "no machine chosen yet";
    g.onPad(c.job);
    glm::vec3 want(0.0f, std::string(c.job) == "basket" ? -90.0f : 0.0f, 0.0f);
    want[c.axis] = c.held;
    SceneObject probe(g.e, "probe");
    probe.transform().setLocalEulerAngles(want);
    EXPECT_GT(std::abs(glm::dot(joint.transform().localRotation(), probe.transform().localRotation())), 0.9999f)
        << c.job;
    if (std::string(c.job) == "hammer") {
      auto* drill = g.e.find("hammer/mainBody/hand/tool/drill")->getComponent<Animator>();
      EXPECT_TRUE(drill->getBool("isTrue"));
      EXPECT_EQ(drill->currentState(), "spin");
    }
  }
  resetGameState();
}

}  // namespace
}  // namespace ys::test
