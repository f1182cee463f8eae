// The ProvingGround scene: every job played headless by the yardshift binary from its pad by the
// autopilot, with the player's controls only, and checked by its transcript; the goat and the
// work machines also played in-process on the same scene, for what shows only in poses.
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

// Each test gets its own directory for save data and transcripts, and it is removed afterwards so
// no run can read what another left behind.
class ProvingGroundRun : public ::testing::Test {
 protected:
  void SetUp() override { dir = freshTestDir("proving"); }
  void TearDown() override { fs::remove_all(dir); }

  // Runs one job through the binary, under the autopilot unless `args` says otherwise.
  std::vector<Json> play(const std::string& job, int level, const std::string& name = "t",
                         const std::string& args = "--autopilot --seconds 90") {
    // The args string replaces the default as a whole, so a caller passing its own also drops
    // --autopilot and the 90 s limit. The name separates both the data directory and the
    // transcript, which lets one test make several runs.
    const std::string cmd = std::string(YS_BINARY) + " --headless --scene ProvingGround --level " +
                            std::to_string(level) + " --job " + job + " " + args + " --data-dir " +
                            (dir / name).string() + " --transcript " + (dir / (name + ".jsonl")).string();
    auto run = runCommand(cmd);
    // A failed run is reported with the start of its output, but the transcript is still read, so
    // the checks that follow can show how far it came.
    EXPECT_EQ(run.code, 0) << run.output.substr(0, 4000);
    return readJsonLines(dir / (name + ".jsonl"));
  }

  // What a player sees of a run, in order: logs, label texts and analytics events.
  static std::vector<std::string> story(const std::vector<Json>& t) {
    std::vector<std::string> out;
    for (const auto& l : t) {
      const std::string kind = l.value("kind", "");
      // Error logs gain an "error: " prefix, which is what errors() counts. Those that mention
      // "interstitial" or "network" fall through to the next branch and are kept as plain lines,
      // so they do not fail a job.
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

  // A wanted line ending in '*' matches every line that starts with what stands before it.
  static bool matches(const std::string& line, const std::string& want) {
    // Searching backwards from position 0 can match only at the start, which makes it a prefix
    // test. For example, "autopilot: level 1 complete at *" accepts any time after "at ".
    if (!want.empty() && want.back() == '*') return line.rfind(want.substr(0, want.size() - 1), 0) == 0;
    return line == want;
  }
  // Each of `want` appears, in this order (other lines between them allowed).
  static void expectInOrder(const std::vector<std::string>& got, const std::vector<std::string>& want,
                            const std::string& what) {
    size_t at = 0;
    for (const auto& w : want) {
      auto it = std::find_if(got.begin() + static_cast<long>(at), got.end(),
                             [&](const std::string& l) { return matches(l, w); });
      ASSERT_NE(it, got.end()) << what << ": missing \"" << w << "\" in order";
      // The next search begins after the matched line, so a text wanted twice needs two separate
      // lines: the alert job's "1", "1" is not met by a single "1".
      at = static_cast<size_t>(it - got.begin()) + 1;
    }
  }
  // Looks through the whole story regardless of order, which suits lines that must not appear at
  // any point.
  static bool has(const std::vector<std::string>& got, const std::string& line) {
    return std::any_of(got.begin(), got.end(), [&](const std::string& l) { return matches(l, line); });
  }
  static size_t errors(const std::vector<std::string>& got) {
    return static_cast<size_t>(
        std::count_if(got.begin(), got.end(), [](auto& l) { return l.rfind("error: ", 0) == 0; }));
  }

  fs::path dir;
};

// Each job and the end it is played to. The autopilot drives from the pad's start onto the pad
// and follows the pad's route; what it does reaches the game only as the player's controls.
struct Job {
  const char* name;  // the test's
  const char* job;
  int level;
  // Patterns for expectInOrder, where a trailing '*' stands for any ending and a repeated entry
  // demands a repeated line.
  std::vector<std::string> inOrder;
  // Checked against the entire run, so a line listed here fails the job even if it comes after the
  // expected end.
  std::vector<std::string> never;
  std::vector<std::string> controls;  // besides the pedals: the controls the job is played with
};

// GoogleTest finds this by argument-dependent lookup and prints the job's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Job& j, std::ostream* os) { *os << j.name; }

// The arm of each work machine, as its pad leaves it held.
const char* const kHeldCutter = "ProvingGround: cutter/mainBody turned 0 0 100";
const char* const kHeldHammer = "ProvingGround: hammer/mainBody/hand turned 0 45 0";
const char* const kHeldExcavator = "ProvingGround: excavator/mainBody/hand/tool/scoop turned 90 0 0";
// The transcript writes the y angle as 270, the same rotation as the -90 used for the basket in
// the in-process test below.
const char* const kHeldBasket = "ProvingGround: basketTruck/truckBasket turned 0 270 50";

// The same job can appear at several levels because the level decides its end: "fire" completes
// level 1 after one fire, but at level 5 leads on to fire2 first. The never lists guard against
// the other ending. The other machines' rows do not forbid kHeldCutter, since the cutter's arm is
// already held before their job begins.
const Job kJobs[] = {
    {"FireOnceCompletesLevel1",
     "fire",
     1,
     {"job fire", "event: LevelComplete:levelNumber:1", "autopilot: level 1 complete at *"},
     {"text: Now extinguish the city shop", "job fire2"},
     {"hose"}},
    {"FireTwiceCompletesLevel5",
     "fire",
     5,
     {"job fire", "text: Now extinguish the city shop", "job fire2", "event: LevelComplete:levelNumber:5",
      "autopilot: level 5 complete at *"},
     {},
     {"hose"}},
    {"GarbageCompletesLevel3",
     "garbage",
     3,
     {"job garbage", "event: LevelComplete:levelNumber:3", "autopilot: level 3 complete at *"},
     {"text: Now Go to Junk Yard and dump the garbage !"},
     {}},
    {"GarbageSendsLevel1ToTheJunkYard",
     "garbage",
     1,
     {"job garbage", "text: Now Go to Junk Yard and dump the garbage !", "autopilot: job garbage ended at *"},
     {"event: LevelComplete:levelNumber:1"},
     {}},
    {"RaceCountsTwoFinishesAndCompletes",
     "race",
     1,
     {"job race", "text: 1 / 2", "text: 2 / 2", "event: LevelComplete:levelNumber:1",
      "autopilot: level 1 complete at *"},
     {},
     {}},
    {"RivalsSecondLapFailsTheLevel",
     "rival",
     2,
     {"job rival", "enemyHitCount: 1", "enemyHitCount: 2", "event: LevelFail:levelNumber:2",
      "autopilot: level 2 failed at *"},
     {"event: LevelComplete:levelNumber:2"},
     {}},
    {"GoatWalksRunsRamsAndHowls",
     "goat",
     1,
     {"job goat", "ProvingGround: goat/model plays walk", "ProvingGround: goat/model plays run",
      "ProvingGround: goat/model plays ramAttack", "ProvingGround: goat/model plays walk",
      "ProvingGround: goat/model plays howl", "ProvingGround: goat/model plays idleBreathe",
      "autopilot: job goat ended at *"},
     {},
     {"Vertical"}},
    {"AlertSendsEnemiesRunning", "alert", 6, {"job alert", "1", "1", "autopilot: job alert ended at *"}, {"2"}, {}},
    {"AlertSendsTerroristsFleeing", "alert", 3, {"job alert", "2", "2", "autopilot: job alert ended at *"}, {"1"}, {}},
    // The cutter is the machine chosen by default, so its arm is held from the start.
    {"CutterArmHeld",
     "cutter",
     1,
     {kHeldCutter, "job cutter", "autopilot: job cutter ended at *"},
     {kHeldHammer, kHeldExcavator, kHeldBasket},
     {}},
    {"HammerArmHeldAndDrilling",
     "hammer",
     1,
     {"job hammer", kHeldHammer, "ProvingGround: hammer/mainBody/hand/tool/drill in spin",
      "autopilot: job hammer ended at *"},
     {kHeldExcavator, kHeldBasket},
     {}},
    {"ExcavatorArmHeld",
     "excavator",
     1,
     {"job excavator", kHeldExcavator, "autopilot: job excavator ended at *"},
     {kHeldHammer, kHeldBasket},
     {}},
    {"BasketArmHeld",
     "basket",
     1,
     {"job basket", kHeldBasket, "autopilot: job basket ended at *"},
     {kHeldHammer, kHeldExcavator},
     {}},
};

// Joins the directory and transcript helpers with the parameter access that TEST_P needs.
class ProvingGroundJob : public ProvingGroundRun, public ::testing::WithParamInterface<Job> {};

// One run of the binary gives the transcript, which is checked twice: as a story for order,
// forbidden lines and errors, and as raw entries for the controls and the way the run ended.
TEST_P(ProvingGroundJob, TheAutopilotPlaysItToItsEnd) {
  const Job& c = GetParam();
  const std::string what = std::string(c.job) + " level " + std::to_string(c.level);
  const auto t = play(c.job, c.level);
  const auto got = story(t);
  expectInOrder(got, c.inOrder, what);
  for (const auto& n : c.never) EXPECT_FALSE(has(got, n)) << what << ": " << n;
  EXPECT_EQ(errors(got), 0u) << what;
  // Played with the player's controls: each one the job needs is pressed and let go again.
  for (const std::string& control : c.controls) {
    std::vector<double> values;
    for (const auto& l : t)
      if (l.value("kind", "") == "control" && l.value("control", "") == control) values.push_back(l["value"]);
    // Must stop the test here, because the largest and the last value of an empty list cannot be
    // read.
    ASSERT_FALSE(values.empty()) << what << ": never held " << control;
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 0.5) << what << ": " << control;
    EXPECT_EQ(values.back(), 0.0) << what << ": " << control << " still held";
  }
  // The autopilot ends the run itself, 2 s after the job's end.
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back().value("kind", ""), "quit");
  // The run is allowed 90 s, so an end before 60 s shows that the time limit did not cause the
  // quit.
  EXPECT_LT(t.back()["t"].get<double>(), 60.0) << what;
}

// The generated test names come from the name field, which therefore has to be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Jobs, ProvingGroundJob, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<Job>& i) { return std::string(i.param.name); });

// The comparison is byte for byte, so anything that varies between runs, such as a wall-clock time
// or the data directory's path, would break it if written to the transcript. Separate data
// directories keep the second run from starting with what the first one saved.
TEST_F(ProvingGroundRun, TheSameJobTwiceGivesTheSameTranscript) {
  play("fire", 1, "a");
  play("fire", 1, "b");
  std::ifstream a(dir / "a.jsonl"), b(dir / "b.jsonl");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  // Two missing or empty transcripts would compare equal, so the first must hold something.
  EXPECT_FALSE(sa.str().empty());
  EXPECT_EQ(sa.str(), sb.str());
}

TEST_F(ProvingGroundRun, AnUnknownJobIsNamedWithTheJobsThereAre) {
  // Runs without the autopilot for one second. play() still expects exit code 0, so an unknown job
  // has to be logged as a single error and must not make the binary fail.
  auto got = story(play("crane", 1, "t", "--seconds 1"));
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
    // Starts the job through the scene's own entry point, then sets the player directly on the
    // pad, 0.6 above its origin, which skips the drive the autopilot makes. The five frames give
    // the scene time to react before the caller checks anything.
    ASSERT_TRUE(e.findObjectOfType<ProvingGround>()->startAt(job));
    SceneObject& pad = *e.find("pads/" + job);
    player->transform().setPosition(pad.transform().position() + glm::vec3(0, 0.6f, 0));
    runFrames(e, 5);
  }
  Engine e;
  SceneObject* player = nullptr;
};

// One goat goes through the whole chain, so each step depends on the state the last one left.
// Vertical stays at 0.6 until the end, which is why the goat falls back to walk after the ram, and
// not to run or idle.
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
  // Input is static and keeps this value until it is set again; the later reset to 0 both brings
  // the goat to idle and leaves the control released for other tests.
  Input::setControl("Vertical", 0.6f);
  runFrames(g.e, 2);
  EXPECT_EQ(clips.current(), "walk");
  EXPECT_TRUE(runBtn.activeSelf());
  EXPECT_FALSE(goat.getComponent<Rigidbody>()->isKinematic);
  // The operations are called by name, in place of pressing the on-screen buttons.
  callOperation(loader, "run");
  runSeconds(g.e, 1.0);
  EXPECT_EQ(clips.current(), "run");
  callOperation(loader, "attacking");
  runSeconds(g.e, 0.5);
  EXPECT_EQ(clips.current(), "ramAttack");
  // The ram is still playing 0.5 s after the call and has ended by 0.9 s.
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
    // Index into the Euler angles: 0 is x, 1 is y and 2 is z; held is the angle in degrees on that
    // axis.
    int axis;
    float held;
  } cases[] = {{"cutter", "cutter/mainBody", 2, 100},
               {"hammer", "hammer/mainBody/hand", 1, 45},
               {"excavator", "excavator/mainBody/hand/tool/scoop", 0, 90},
               {"basket", "basketTruck/truckBasket", 2, 50}};
  for (const Case& c : cases) {
    Ground g;
    SceneObject& joint = *g.e.find(c.joint);
    // Taken before any pad is used, so the frames that follow prove the arm does not drift by
    // itself.
    const glm::quat before = joint.transform().localRotation();
    runFrames(g.e, 3);
    EXPECT_EQ(joint.transform().localRotation(), before) << "no machine chosen yet";
    g.onPad(c.job);
    // Builds the full pose from one axis. The hammer gives 0, 45, 0, while the basket also needs
    // its fixed y of -90 and gives 0, -90, 50.
    glm::vec3 want(0.0f, std::string(c.job) == "basket" ? -90.0f : 0.0f, 0.0f);
    want[c.axis] = c.held;
    SceneObject probe(g.e, "probe");
    probe.transform().setLocalEulerAngles(want);
    // A separate probe object turns the angles into a quaternion without touching the joint. The
    // limit of 0.9999 allows about 1.6 degrees, and the absolute value accepts either sign of the
    // same rotation.
    EXPECT_GT(std::abs(glm::dot(joint.transform().localRotation(), probe.transform().localRotation())), 0.9999f)
        << c.job;
    if (std::string(c.job) == "hammer") {
      auto* drill = g.e.find("hammer/mainBody/hand/tool/drill")->getComponent<Animator>();
      EXPECT_TRUE(drill->getBool("isTrue"));
      // The flag alone would only show that the drill was told to run; the state shows that the
      // animator has acted on it.
      EXPECT_EQ(drill->currentState(), "spin");
    }
  }
  resetGameState();
}

}  // namespace
}  // namespace ys::test
