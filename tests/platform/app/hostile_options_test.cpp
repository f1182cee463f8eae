// Command lines and script lines from outside: endless run lengths, odd numbers and deep nesting
// are refused before the run starts, naming the option or the line.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/app/script.h"
#include "platform/core/untrusted_json.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

class HostileOptions : public ::testing::Test {
 protected:
  void SetUp() override { dir = ys::test::freshTestDir("hostile-options"); }
  void TearDown() override { fs::remove_all(dir); }
  ys::test::CommandResult run(const std::string& args) {
    // An endless run length that was accepted by mistake would hang the test; timeout ends such a
    // run after 60 seconds with code 124, which fails the checks for 0 and 2. The arguments go
    // through as one command line, so quotes inside a case keep its spaces together.
    return ys::test::runCommand("timeout 60 " + std::string(YS_BINARY) + " --headless --data-dir " +
                                (dir / "data").string() + " " + args);
  }
  fs::path dir;
};

TEST_F(HostileOptions, EndlessOrOddValuesAreRefusedWithAClearMessage) {
  struct Case {
    std::string args;
    std::string message;
  };
  // Several values sit just past a limit: 86400.5 is above the cap of 86400 seconds, and 5184001
  // is one more than 86400 * 60 frames. The number of twenty nines does not fit in 64 bits. Others
  // are forms a lenient number parser would let through, such as "5s", "+5", "0x10" or a trailing
  // space. The messages are matched as substrings, so many cases give only the start.
  const std::vector<Case> cases = {
      {"--seconds inf", "--seconds inf: expected a number of seconds from 0 to 86400"},
      {"--seconds 1e308", "--seconds 1e308: expected"},
      {"--seconds nan", "--seconds nan: expected"},
      {"--seconds=-1", "--seconds -1: expected"},
      {"--seconds 86400.5", "--seconds 86400.5: expected"},
      {"--seconds 5s", "--seconds 5s: expected"},
      {"--frames 99999999999999999999", "--frames 99999999999999999999: expected a whole number of frames"},
      {"--frames 5184001", "--frames 5184001: expected"},
      {"--frames 1e6", "--frames 1e6: expected"},
      {"--frames=-3", "--frames -3: expected"},
      {"--frames 2 --seed=-1", "--seed -1: expected a whole number from 0"},
      {"--frames 2 --seed 1.5", "--seed 1.5: expected"},
      {"--frames 2 --seed 99999999999999999999", "--seed 99999999999999999999: expected"},
      {"--frames 2 --level 0", "--level"},
      {"--frames 2 --level 9", "--level"},
      {"--frames 2 --level=-1", "--level"},
      {"--frames 2 --store \"k= 5\"", "--store k= 5: expected KEY=VALUE with a whole number"},
      {"--frames 2 --store \"k=5 \"", "--store k=5 : expected"},
      {"--frames 2 --store k=+5", "--store k=+5: expected"},
      {"--frames 2 --store k=0x10", "--store k=0x10: expected"},
      {"--frames 2 --store \"k k=5\"", "--store k k=5: the key may hold only"},
      {"--frames 2 --opt ads.primary.fill=1.5", "--opt ads.primary.fill=1.5: expected a number from 0 to 1"},
      {"--frames 2 --opt ads.secondary.fill=-0.1", "--opt ads.secondary.fill=-0.1: expected a number from 0 to 1"},
      {"--frames 2 --opt ads.primary.fill=nan", "expected a number from 0 to 1"},
      {"--frames 2 --opt ads.primary.latency=-1", "--opt ads.primary.latency=-1: expected a number from 0 to 60"},
      {"--frames 2 --opt ads.secondary.latency=inf", "expected a number from 0 to 60"},
      {"--frames 2 --opt ads.primary.init-fail=maybe", "expected true or false"},
      {"--frames 2 --opt ads.show-seconds=1e9", "--opt ads.show-seconds=1e9: expected a number from 0 to 3600"},
      {"--monkey inf", "--monkey inf: expected a number of seconds above 0"},
      {"--monkey 0", "--monkey 0: expected"},
  };
  for (const Case& c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
  // Values at the edge that must be taken: seed 0, level 8 where 9 is refused, a negative store
  // value and a show time of 0. "yes" counts as true or false too.
  for (const char* fine : {"--frames 2 --seed 0 --store k=-5 --opt ads.primary.fill=0.25 --level 8",
                           "--seconds 0.05 --opt ads.primary.init-fail=yes --opt ads.show-seconds=0"}) {
    auto r = run(fine);
    EXPECT_EQ(r.code, 0) << fine << "\n" << r.output;
  }
  // No --frames or --seconds is given: the run takes its length from the value of --monkey.
  auto monkey = run("--monkey 3 --seed 5");
  EXPECT_EQ(monkey.code, 0) << monkey.output;
  EXPECT_NE(monkey.output.find("monkey: "), std::string::npos) << monkey.output;
  EXPECT_NE(monkey.output.find(" in 3 s; scenes reached: "), std::string::npos) << monkey.output;
}

TEST_F(HostileOptions, ADeeplyNestedScriptLineIsRefusedWithItsLine) {
  // The nested value sits in an otherwise good object on the second line, after a line that is
  // fine, so the message has to count lines to name the right one.
  const std::string deep =
      "{\"at\": 1, \"do\": \"quit\", \"x\": " + std::string(70000, '[') + std::string(70000, ']') + "}";
  { std::ofstream(dir / "deep.jsonl") << "{\"at\": 0.5, \"do\": \"quit\"}\n" << deep << "\n"; }
  auto r = run("--frames 2 --script " + (dir / "deep.jsonl").string());
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("deep.jsonl line 2: not a JSON object (nested deeper than 64 levels)"), std::string::npos)
      << r.output.substr(0, 400);
  // Nesting inside strings is only text; a line nested to the cap is taken.
  std::string fine = "{\"at\": 1, \"do\": \"quit\", \"s\": \"[[[[{{{{\\\"\", \"x\": " + std::string(63, '[') +
                     std::string(63, ']') + "}";
  // The object is level 1 and the 63 arrays bring it to 64, which is still allowed. If the eight
  // brackets inside "s" counted as well, the depth would be 72.
  EXPECT_EQ(ys::parseScript(fine, "fine").size(), 1u);
  EXPECT_EQ(ys::jsonNesting(std::string(64, '{'), 64), 64u);
  // The count stops at one past the cap, so a million brackets give 65, which means too deep and
  // not the real depth.
  EXPECT_EQ(ys::jsonNesting(std::string(1000000, '['), 64), 65u);
  // Only the outer bracket counts. If the escaped quote ended the string, the four brackets after
  // it would raise the result to 5.
  EXPECT_EQ(ys::jsonNesting("[\"]]]]\\\"[[[[\"]"), 1u);
}

}  // namespace
