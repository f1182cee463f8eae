/*
 * Plays the binary as a separate headless process and hands its transcript back as parsed JSON
 * lines. A test builds script lines with `at` and the helpers based on it, passes them to `run`,
 * then queries the result by each line's `kind`. Runs within one test share a data folder, so what
 * one process stores there is present for the next, while script and transcript names are numbered
 * to stay apart.
 */
#pragma once
// The front-end scenes played by the yardshift binary from outside: a run with a script, and
// what its transcript says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ys::test {

using Json = nlohmann::json;

class FrontEndRun : public ::testing::Test {
 protected:
  void SetUp() override { dir = freshTestDir("frontend"); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs the binary headless with the data folder of this test; `script` lines are joined.
  std::vector<Json> run(const std::string& args, const std::vector<std::string>& script, int expectCode = 0) {
    // The first run of a test writes run0.script and run0.jsonl, the second run1.script and
    // run1.jsonl.
    const std::string name = "run" + std::to_string(runs++);
    // The stream is a temporary that closes with this statement, so the script is complete on disk
    // before the binary starts.
    std::ofstream(dir / (name + ".script")) << join(script);
    const auto t = dir / (name + ".jsonl");
    auto r =
        runCommand(std::string(YS_BINARY) + " --headless --data-dir " + (dir / "data").string() + " --transcript " +
                   t.string() + " --script " + (dir / (name + ".script")).string() + " " + args);
    // A wrong exit code does not end the test here; the transcript is still read, and the process
    // output is printed with the failure.
    EXPECT_EQ(r.code, expectCode) << r.output;
    return readJsonLines(t);
  }
  static std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines) s += l + "\n";
    return s;
  }
  // `what` is raw JSON members without braces: at(1.5, "\"do\": \"quit\"") gives {"at": 1.500000,
  // "do": "quit"}.
  static std::string at(double t, const std::string& what) {
    return "{\"at\": " + std::to_string(t) + ", " + what + "}";
  }
  static std::string click(double t, const std::string& path) {
    return at(t, "\"do\": \"click\", \"path\": \"" + path + "\"");
  }
  static std::string key(double t, const std::string& k) { return at(t, "\"do\": \"key\", \"key\": \"" + k + "\""); }
  static std::string quit(double t) { return at(t, "\"do\": \"quit\""); }
  static std::string call(double t, const std::string& component, const std::string& op,
                          const std::string& extra = "") {
    // `extra` is pasted in as it is, so a non-empty one has to begin with its own comma.
    return at(t, "\"do\": \"call\", \"component\": \"" + component + "\", \"op\": \"" + op + "\"" + extra);
  }

  static std::vector<Json> of(const std::vector<Json>& t, const std::string& kind) {
    std::vector<Json> out;
    for (auto& l : t)
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }
  // The first line of that kind whose `key` is `value`, or null.
  static Json first(const std::vector<Json>& t, const std::string& kind, const std::string& k, const Json& value) {
    for (auto& l : t)
      if (l["kind"] == kind && l.contains(k) && l[k] == value) return l;
    return nullptr;
  }
  static double timeOf(const std::vector<Json>& t, const std::string& kind, const std::string& k, const Json& value) {
    Json l = first(t, kind, k, value);
    // The -1.0 for a missing line sorts before real times, so an ordering check alone can pass
    // when the earlier event never came.
    return l.is_null() ? -1.0 : l["t"].get<double>();
  }
  static std::vector<double> timesOf(const std::vector<Json>& t, const std::string& kind, const std::string& k,
                                     const Json& value) {
    std::vector<double> out;
    for (auto& l : t)
      if (l["kind"] == kind && l.contains(k) && l[k] == value) out.push_back(l["t"].get<double>());
    return out;
  }
  static std::vector<std::string> scenes(const std::vector<Json>& t) {
    std::vector<std::string> out;
    for (auto& l : t)
      if (l["kind"] == "scene") out.push_back(l["name"]);
    return out;
  }
  static std::vector<std::string> logsAmong(const std::vector<Json>& t, const std::vector<std::string>& wanted) {
    // Matches keep the transcript's order and repeats, not the order of `wanted`, so comparing the
    // result checks the sequence of events.
    std::vector<std::string> out;
    for (auto& l : t)
      if (l["kind"] == "log" && std::find(wanted.begin(), wanted.end(), l["text"]) != wanted.end())
        out.push_back(l["text"]);
    return out;
  }
  static bool panelShown(const std::vector<Json>& t, const std::string& path, bool shown = true) {
    // This asks about the whole transcript, not the final state: a panel that opened and later
    // closed is true for both values of `shown`.
    return !first(t, "panel", "path", path).is_null() && [&] {
      for (auto& l : t)
        if (l["kind"] == "panel" && l["path"] == path && l["shown"] == shown) return true;
      return false;
    }();
  }
  // Lines of a kind before unscaled time t.
  static size_t countBefore(const std::vector<Json>& t, const std::string& kind, double time) {
    size_t n = 0;
    // The comparison is strict, so a line exactly at `time` is not counted.
    for (auto& l : t)
      if (l["kind"] == kind && l["t"].get<double>() < time) ++n;
    return n;
  }

  std::filesystem::path dir;
  int runs = 0;
};

}  // namespace ys::test
