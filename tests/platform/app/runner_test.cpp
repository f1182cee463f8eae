// The headless runner seen from outside: the yardshift binary, its options, script and transcript.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/store/settings_store.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using Outcome = ys::test::CommandResult;

// Runs the binary as a process of its own for each command. The data directory lies in a directory
// made fresh for every test, so nothing saved carries over between tests, but several runs within
// one test share it.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override { dir = ys::test::freshTestDir("runner"); }
  void TearDown() override { fs::remove_all(dir); }

  Outcome run(const std::string& args) { return ys::test::runCommand(std::string(YS_BINARY) + " " + args); }
  std::string file(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is handed to a command. The directory must exist by then, which SetUp sees to.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  static std::string slurp(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static std::vector<Json> lines(const fs::path& f) { return ys::test::readJsonLines(f); }
  std::string headless() { return "--headless --data-dir " + (dir / "data").string(); }
  fs::path dir;
};

TEST_F(Runner, TheSameSeedAndScriptGiveAByteIdenticalTranscript) {
  std::string script =
      file("s.jsonl", "{\"at\": 0.5, \"do\": \"call\", \"component\": \"DemoClock\", \"op\": \"ring\"}\n");
  // The two runs differ only in the transcript's file name. The second starts on the data
  // directory the first has used, and must still write the same bytes.
  for (int i = 0; i < 2; ++i) {
    Outcome r = run(headless() + " --scene Demo --seed 7 --seconds 4 --script " + script + " --transcript " +
                    (dir / ("t" + std::to_string(i))).string());
    ASSERT_EQ(r.code, 0) << r.output;
  }
  std::string a = slurp(dir / "t0"), b = slurp(dir / "t1");
  // A file that is missing reads as an empty string, so without this check two runs that wrote
  // nothing would pass as equal.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);

  auto t = lines(dir / "t0");
  std::vector<std::string> scenes, texts;
  for (auto& l : t) {
    ASSERT_TRUE(l.contains("t") && l.contains("frame") && l.contains("kind")) << l.dump();
    if (l["kind"] == "scene") scenes.push_back(l["name"]);
    if (l["kind"] == "text") texts.push_back(l["text"]);
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Demo", "DemoNext"})) << "the background load arrived";
  // The lines below index into texts, so a short list has to end the test here.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "clock started");
  EXPECT_EQ(texts[1], "ring 1 at 0.50 s") << "the scripted call at 0.5 s, between frames";
  EXPECT_EQ(texts[2], "tick 1 at 0.52 s");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ring 2 at 1.22 s"), texts.end()) << "the delayed call at 1.2 s";
  EXPECT_EQ(t.back()["kind"], "quit");

  // "-" writes the same lines to standard output as it stands: a redirect that appends keeps
  // what the file held before.
  std::ofstream(dir / "out") << "kept\n";
  // The parentheses tie the append to the binary's own standard output, whatever redirection
  // follows the command.
  Outcome r = ys::test::runCommand("(" + std::string(YS_BINARY) + " " + headless() +
                                   " --scene Demo --seed 7 --seconds 4 --script " + script + " --transcript - >> " +
                                   (dir / "out").string() + ")");
  ASSERT_EQ(r.code, 0) << r.output;
  // This is a third run with the same seed, and its whole output must match: one extra line on
  // standard output, such as a log message, would break the equality.
  EXPECT_EQ(slurp(dir / "out"), "kept\n" + a);
}

TEST_F(Runner, BadOptionsAndScriptsAreRefusedNamingWhatIsWrong) {
  struct Case {
    std::string args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"--frames nine", "--frames"},
      {"--frobnicate", "frobnicate"},
      {"--store unlockedLevels", "--store unlockedLevels: expected KEY=VALUE with a whole number"},
      {"--store unlockedLevels=99999999999", "with a whole number (32 bits)"},
      {"--opt ads.primary.fil=0", "no part of the game reads 'ads.primary.fil'"},
      {"--seconds -5", "must be 0 or more"},
      {"--scene Nowhere", "--scene Nowhere: not in the scene list"},
      {"--script " +
           file("bad1.jsonl", "{\"at\": 1, \"do\": \"click\", \"path\": \"a\"}\n{\"at\": 2, \"do\": \"fly\"}\n"),
       "bad1.jsonl line 2: unknown action \"fly\""},
      {"--script " + file("bad2.jsonl", "\n{\"at\": 1, \"do\": \"call\", \"component\": \"DemoClock\"}\n"),
       "bad2.jsonl line 2: call needs \"op\""},
      {"--script " +
           file("bad3.jsonl", "{\"at\": 1, \"do\": \"call\", \"component\": \"DemoClock\", \"op\": \"rnig\"}\n"),
       "line 1: unknown operation 'rnig' of DemoClock"},
      {"--script " + file("bad4.jsonl", "not json\n"), "bad4.jsonl line 1: not a JSON object"},
      {"--script " + file("bad5.jsonl", "{\"at\": 1e400, \"do\": \"quit\"}\n"), "bad5.jsonl line 1: not a JSON object"},
  };
  for (const Case& c : cases) {
    // The frame limit goes in front so that a case accepted by mistake ends after two frames. A
    // case with --seconds brings a run length of its own.
    Outcome r = run(headless() + (c.args.find("--seconds") == std::string::npos ? " --frames 2 " : " ") + c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST_F(Runner, AScriptPathThatNamesNoObjectEndsTheRunWithItsLine) {
  std::string script =
      file("s.jsonl", "{\"at\": 0.1, \"do\": \"move\", \"path\": \"clock/nothing\", \"to\": [0, 0, 0]}\n");
  // The script line is well formed, and whether the path exists depends on the scene's objects. So
  // the run has begun and a transcript is there to read, yet the exit code is 2, as for a bad
  // option.
  Outcome r =
      run(headless() + " --scene Demo --seconds 2 --script " + script + " --transcript " + (dir / "t").string());
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("s.jsonl line 1: move: no object at 'clock/nothing'"), std::string::npos) << r.output;
  EXPECT_EQ(lines(dir / "t").back()["kind"], "quit") << "the run still quits cleanly";
}

TEST_F(Runner, StoreValuesFromTheCommandLineAreSavedBeforeTheFirstScene) {
  Outcome r =
      run(headless() + " --frames 1 --store unlockedLevels=5 --store removeAds=1 --transcript " + (dir / "t").string());
  ASSERT_EQ(r.code, 0) << r.output;
  // Opened after the process has ended, so the values come from the saved file and not from
  // memory.
  ys::SettingsStore s(dir / "data" / "settings.db");
  EXPECT_EQ(s.getInt("unlockedLevels"), 5);
  EXPECT_EQ(s.getInt("removeAds"), 1);
  auto t = lines(dir / "t");
  // Each of the two values has an entry, and the save follows at index 2. With fewer lines the
  // indexing below would run past the end.
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[0]["kind"], "store");
  EXPECT_EQ(t[2]["kind"], "store");
  EXPECT_EQ(t[2]["save"], true);
}

TEST_F(Runner, HelpListsEveryOptionAndSceneCheckingReportsBrokenFiles) {
  Outcome help = run("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* opt : {"--headless", "--data-dir", "--store", "--scene", "--seed", "--seconds", "--frames",
                          "--script", "--transcript", "--check-scenes", "--screenshot", "--opt"})
    EXPECT_NE(help.output.find(opt), std::string::npos) << opt;

  Outcome ok = run("--check-scenes");
  EXPECT_EQ(ok.code, 0) << ok.output;
  // The JSON itself is valid; only the reference in "label" leads nowhere. The check therefore has
  // to resolve references between objects, not just parse the file.
  std::string broken = file(
      "Broken.json",
      R"({"objects": [{"name": "clock", "components": [{"type": "DemoClock", "fields": {"label": "nowhere"}}]}]})");
  Outcome bad = run("--check-scenes " + broken);
  // A broken scene file gives exit code 1, which sets it apart from the 2 of a refused option or
  // script.
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.output.find("object 'clock', field 'DemoClock.label': reference 'nowhere' names no object"),
            std::string::npos)
      << bad.output;
}

}  // namespace
