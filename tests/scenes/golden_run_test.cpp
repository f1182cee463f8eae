// Golden runs of the GamePlay scene: scripted headless plays whose transcripts were recorded once
// and must come out byte for byte the same. A change that means to alter what a player sees
// rewrites a file under golden/ only after its diff was read line by line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where two texts differ, both versions shown.
std::string firstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "no difference";
    if (!ha || !hb || la != lb)
      return "line " + std::to_string(line) + "\n  golden: " + (ha ? la : "<end>") +
             "\n  now:    " + (hb ? lb : "<end>");
  }
}

TEST(GoldenRun, TheGamePlaySceneReplaysItsRecordedTranscripts) {
  struct Case {
    const char* name;  // golden/<name>.script.jsonl and golden/<name>.transcript.jsonl
    const char* args;
  };
  // Level 1: the forklift with the objective box, pause, Back, restart. Level 2: the truck with
  // the camera, controls and siren buttons, completion and restart. Level 4: the time runs out.
  const Case cases[] = {
      {"level1", "--level 1 --seed 5 --seconds 14"},
      {"level2", "--level 2 --seed 5 --seconds 13"},
      {"level4", "--level 4 --seed 5 --seconds 126"},
  };
  const fs::path golden = fs::path(YS_TESTS_DIR) / "scenes" / "golden";
  const fs::path dir = ys::test::freshTestDir("golden");
  for (const Case& c : cases) {
    const std::string name = c.name;
    const fs::path transcript = dir / (name + ".jsonl");
    // Run from the golden folder so the script's name in the info lines is the file's own.
    auto run = ys::test::runCommand("cd " + golden.string() + " && " + YS_BINARY + " --headless --scene GamePlay " +
                                    c.args + " --data-dir " + (dir / (name + "-data")).string() + " --script " + name +
                                    ".script.jsonl --transcript " + transcript.string());
    ASSERT_EQ(run.code, 0) << name << ": " << run.output;
    const std::string want = slurp(golden / (name + ".transcript.jsonl"));
    const std::string got = slurp(transcript);
    ASSERT_FALSE(want.empty()) << name << ": no golden transcript";
    EXPECT_TRUE(want == got) << name << " differs from its golden transcript (kept at " << transcript.string()
                             << "), first at " << firstDifference(want, got);
  }
}

}  // namespace
