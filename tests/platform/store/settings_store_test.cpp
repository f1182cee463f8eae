/*
 * Exercises SettingsStore against a real file in a fresh folder. Values that are set stay in the
 * store object until save(), so a second store opened on the same path shows what was really
 * written. One test plants bad bytes before opening; two others fork, one to kill the child while
 * it saves, the other to open the store without write permission and report by exit code. The
 * parent waits for the child to end before it reopens the file.
 */
#include "platform/store/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/test_support.h"

namespace ys {
namespace {

namespace fs = std::filesystem;

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ys::test::freshTestDir("store");
    file = dir / "settings.db";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, file;
};

TEST_F(Store, ValuesAreHeldUntilSaveAndSurviveAReopen) {
  {
    SettingsStore s(file);
    EXPECT_FALSE(s.hasKey("unlockedLevels"));
    EXPECT_EQ(s.getInt("unlockedLevels", 1), 1);
    s.setInt("unlockedLevels", 4);
    s.setInt("rateUs", 1);
    EXPECT_TRUE(s.hasKey("unlockedLevels"));
    EXPECT_EQ(s.getInt("unlockedLevels", 1), 4);
    {
      SettingsStore other(file);
      EXPECT_FALSE(other.hasKey("unlockedLevels")) << "nothing reaches the disk before save";
    }
    EXPECT_TRUE(s.save());
    s.setInt("privacy", 1);  // never saved
  }
  SettingsStore s(file);
  EXPECT_EQ(s.getInt("unlockedLevels"), 4);
  EXPECT_EQ(s.getInt("rateUs"), 1);
  EXPECT_FALSE(s.hasKey("privacy"));
  EXPECT_FALSE(s.hasKey("removeads")) << "keys differ by case";
  s.setInt("removeAds", 1);
  EXPECT_FALSE(s.hasKey("removeads"));
}

TEST_F(Store, AFileThatIsNotADatabaseIsKeptAsideAndTheGameStartsEmpty) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The explicit length of 16 keeps the header's closing zero byte, which a plain C string would
  // lose; with 4080 bytes of 0xff the file is 4096 bytes long.
  const Case cases[] = {
      {"text", "unlockedLevels=9\n"},
      {"a damaged database header", std::string("SQLite format 3\0", 16) + std::string(4080, '\xff')},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so nothing the one before moved aside or created is still there.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(file, std::ios::binary) << c.bytes;
    test::LogCapture logs;
    SettingsStore s(file);
    ASSERT_TRUE(s.movedAside().has_value()) << c.what;
    EXPECT_TRUE(fs::exists(*s.movedAside())) << "the old file is kept";
    std::ifstream kept(*s.movedAside(), std::ios::binary);
    std::string keptBytes((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(keptBytes, c.bytes) << c.what;
    EXPECT_TRUE(logs.hasError("is corrupt or not a database")) << c.what;
    EXPECT_FALSE(s.hasKey("unlockedLevels"));
    s.setInt("unlockedLevels", 2);
    EXPECT_TRUE(s.save());
    SettingsStore again(file);
    EXPECT_EQ(again.getInt("unlockedLevels"), 2) << "the new store works";
  }
}

// A child process saves 50 keys per save, over and over, and is killed at a random moment:
// the file holds whole saves only.
TEST_F(Store, AKillDuringASaveLeavesEachSaveWholeOrNotAtAll) {
  int lastGen = 0;
  for (int round = 0; round < 6; ++round) {
    // The child reports each finished save through a pipe; it is killed a while after its second,
    // however slowly a busy machine lets it start.
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(saved[0]);
      // The parent stops reading after two reports. A blocking write would stall the child once
      // the pipe is full; this way the write fails, is ignored, and the saving goes on.
      fcntl(saved[1], F_SETFL, O_NONBLOCK);
      SettingsStore s(file);
      // Continues from the stored generation: after a kill that left 3, the next child starts at
      // 4. The loop has no exit, so the child never returns into the test code.
      for (int gen = s.getInt("k0", 0) + 1;; ++gen) {
        for (int k = 0; k < 50; ++k) s.setInt("k" + std::to_string(k), gen);
        s.save();
        [[maybe_unused]] ssize_t n = write(saved[1], "s", 1);
      }
    }
    // With the parent's copy of the write end closed, a child that dies early ends the stream:
    // read returns 0 and the assertion fails instead of waiting.
    close(saved[1]);
    char got[2];
    size_t seen = 0;
    while (seen < 2) {
      pollfd p{saved[0], POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 30000), 1) << "round " << round << ": the child saved nothing in 30 s";
      ssize_t n = read(saved[0], got, 2 - seen);
      ASSERT_GT(n, 0);
      seen += static_cast<size_t>(n);
    }
    // Waits 0, 7, 14 and so on up to 35 ms, so the kills fall at different points of the save
    // loop.
    usleep(static_cast<useconds_t>(round * 7000));
    // Comes before the read end is closed; otherwise the child's next write could end it with
    // SIGPIPE, right after a finished save.
    kill(child, SIGKILL);
    close(saved[0]);
    int status = 0;
    waitpid(child, &status, 0);
    SettingsStore s(file);
    ASSERT_FALSE(s.movedAside().has_value()) << "a killed save never corrupts the file";
    int gen = s.getInt("k0", 0);
    for (int k = 1; k < 50; ++k)
      ASSERT_EQ(s.getInt("k" + std::to_string(k), 0), gen) << "round " << round << " key " << k;
    EXPECT_GE(gen, lastGen) << "a later run never loses an earlier save";
    lastGen = gen;
  }
  EXPECT_GE(lastGen, 12) << "each child saved at least twice";
}

}  // namespace
}  // namespace ys

namespace ys {
namespace {

// A store in a folder the game may read but not write (as an unprivileged user): its progress
// is read, nothing is moved aside, and saving fails instead of pretending.
TEST_F(Store, AReadOnlyStoreIsReadAndItsSavesFail) {
  {
    SettingsStore s(file);
    s.setInt("unlockedLevels", 5);
    ASSERT_TRUE(s.save());
  }
  chmod(file.c_str(), 0444);
  chmod(dir.c_str(), 0555);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root is not held back by permission bits, so the child gives it up first. The group is
    // changed before the user, because setgid is no longer allowed once root is gone. Leaving
    // through _exit skips the destructors and the exit handlers inherited from the parent.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    SettingsStore s(file);
    if (s.movedAside()) _exit(11);
    if (s.getInt("unlockedLevels") != 5) _exit(12);
    s.setInt("unlockedLevels", 6);
    if (s.save()) _exit(13);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Restored before the assertions, so a failed one still leaves a folder that TearDown can
  // delete.
  chmod(dir.c_str(), 0755);
  chmod(file.c_str(), 0644);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop privileges, 11: moved aside, 12: not read, 13: save claimed";
  SettingsStore after(file);
  EXPECT_EQ(after.getInt("unlockedLevels"), 5);
}

}  // namespace
}  // namespace ys
