// A game killed in the middle of saving, 200 times over: the settings store always holds one
// whole save, and the analytics queue loses no event that was written whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "platform/analytics/analytics_client.h"
#include "platform/core/run_options.h"
#include "platform/store/settings_store.h"
#include "support/test_support.h"

extern char** environ;

namespace ys {
namespace {

namespace fs = std::filesystem;

// The child: saves the store and appends events as fast as it can until it is killed. Runs
// only when the kill test starts this program again with YS_KILL_CHILD set.
TEST(KillChild, SavesUntilKilled) {
  const char* dir = std::getenv("YS_KILL_CHILD");
  if (!dir) GTEST_SKIP() << "runs only as the kill test's child";
  log::toStderr(false);
  RunOptions::set("data-dir", dir);
  Engine e;
  SettingsStore store(fs::path(dir) / "settings.db");
  auto& analytics = e.system<AnalyticsClient>();
  int n = store.getInt("a", 0);
  const char ready = 'r';
  if (::write(std::atoi(std::getenv("YS_KILL_FD")), &ready, 1) != 1) std::abort();
  for (;;) {
    ++n;
    store.setInt("a", n);
    store.setInt("b", n);
    store.save();
    analytics.addDesignEvent("kill:save:" + std::to_string(n));
  }
}

TEST(KillMidSave, TwoHundredKillsLeaveWholeSaves) {
  const fs::path dir = test::freshTestDir("kill-mid-save");
  std::mt19937 rng(7);
  int lastSaved = 0;
  size_t lastQueued = 0;
  int kills = 0;
  for (int i = 0; i < 200; ++i) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string env = "YS_KILL_CHILD=" + dir.string(), fd = "YS_KILL_FD=" + std::to_string(fds[1]);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(fd.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=KillChild.SavesUntilKilled";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char ready = 0;
    const bool started = ::read(fds[0], &ready, 1) == 1;
    ::close(fds[0]);
    // Somewhere in the middle of a save or an append.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "the child did not start (kill " << i << ")";
    kills += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;

    SettingsStore store(dir / "settings.db");
    const int a = store.getInt("a", 0), b = store.getInt("b", 0);
    ASSERT_EQ(a, b) << "half a save after kill " << i;
    ASSERT_GE(a, lastSaved) << "a save was lost after kill " << i;
    lastSaved = a;
    RunOptions::set("data-dir", dir.string());
    test::LogCapture quiet;
    Engine e;
    auto& c = e.system<AnalyticsClient>();
    ASSERT_GE(c.queuedCount(), lastQueued) << "events were lost after kill " << i;
    lastQueued = c.queuedCount();
    RunOptions::clear();
  }
  EXPECT_EQ(kills, 200);
  EXPECT_GT(lastSaved, 0) << "the children saved while they ran";
  EXPECT_GT(lastQueued, 0u);
  // Every whole line of the queue is an event with an id of its own.
  std::set<std::string> ids;
  size_t lines = 0, cut = 0;
  for (auto& entry : fs::directory_iterator(dir / "analytics-queue")) {
    if (entry.path().extension() != ".jsonl") continue;
    std::ifstream in(entry.path());
    for (std::string l; std::getline(in, l);) {
      ++lines;
      auto j = nlohmann::json::parse(l, nullptr, false);
      if (j.is_discarded()) {
        ++cut;
        continue;
      }
      ids.insert(j["id"].get<std::string>());
    }
  }
  EXPECT_EQ(ids.size(), lines - cut);
  EXPECT_LE(cut, 200u) << "at most one line cut short per kill";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ys
