/*
 * Steps the countdown, the screen fader and the health icons through an Engine, by single frames
 * or by stretches of seconds, and checks the label, the flags and the animator bools they leave
 * behind. A component gets its start hook in the first frame after it is added, so the timer and
 * fader tests run a frame before they rely on it. Level number, failure flag and hit count are
 * static in GameConstants and outlive a test, which is why the fixture and the health test set
 * them back.
 */
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/ui/text.h"
#include "play/my_screen_fader.h"
#include "play/timer.h"
#include "play/user_health.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

using test::runFrames;
using test::runSeconds;

class Countdown : public ::testing::Test {
 protected:
  void SetUp() override {
    e.transcript().keepInMemory(true);
    GameConstants::isLevelFail = false;
    GameConstants::activeLevel = 1;
  }
  // The level is set before the component exists and the label is wired before any frame runs.
  // Callers run one frame before writing timeLeft, because the start hook fills it from the
  // level's limit.
  Timer& makeTimer(int level) {
    GameConstants::activeLevel = level;
    auto& o = e.createObject("timerText");
    label = &o.addComponent<Text>();
    auto& t = o.addComponent<Timer>();
    t.text = label;
    return t;
  }
  // Holds time still and shows `left` on the next frame.
  std::string showAt(Timer& t, float left) {
    // A zero time scale makes the frame's delta zero, so the label comes from exactly `left`. The
    // scale stays at zero afterwards.
    e.setTimeScale(0.0f);
    t.timeLeft = left;
    runFrames(e, 1);
    return label->text;
  }
  Engine e;
  Text* label = nullptr;
};

TEST_F(Countdown, LimitPerLevel) {
  // Levels 0 and 42 probe numbers outside the ordinary range: they get 300 s too.
  std::pair<int, float> table[] = {{1, 90},  {2, 90},  {3, 90},  {4, 120},  {5, 120}, {6, 300},
                                   {7, 420}, {8, 600}, {9, 300}, {10, 300}, {0, 300}, {42, 300}};
  for (auto [level, limit] : table) EXPECT_EQ(Timer::limitForLevel(level), limit) << level;

  Timer& t = makeTimer(7);
  runFrames(e, 1);
  // The start hook and the first frame's step each take one frame delta.
  EXPECT_NEAR(t.timeLeft, 420.0f - 2.0f / 60.0f, 1e-4);
  EXPECT_EQ(label->text, "6:59") << "59.97 s of the minute are capped at 59";
}

TEST_F(Countdown, LabelTable) {
  Timer& t = makeTimer(1);
  runFrames(e, 1);
  // Seconds are rounded but never reach 60: 29.5 reads 0:30, while 119.6, with 59.6 s past its
  // minute, stays at 1:59. At 0.3 the label already reads 0:00 although the countdown still runs.
  struct Case {
    float left;
    const char* label;
  } cases[] = {{90.0f, "1:30"}, {65.4f, "1:05"}, {119.6f, "1:59"}, {59.5f, "0:59"},
               {29.5f, "0:30"}, {0.3f, "0:00"},  {600.0f, "10:00"}};
  for (auto& c : cases) EXPECT_EQ(showAt(t, c.left), c.label) << c.left;
  EXPECT_FALSE(t.stop);

  EXPECT_EQ(showAt(t, -0.2f), "0:00");
  EXPECT_TRUE(t.stop);
  EXPECT_EQ(t.minutes, 0.0f);
  EXPECT_EQ(t.seconds, 0.0f);
}

TEST_F(Countdown, FailsWithOneSecondLeftWhileLabelReadsOne) {
  Timer& t = makeTimer(1);
  runFrames(e, 1);
  // The failure flag rises at one second left, not at zero, and the label cannot tell the two
  // sides apart: 1.2 rounds to the same 0:01.
  EXPECT_EQ(showAt(t, 1.2f), "0:01");
  EXPECT_FALSE(GameConstants::isLevelFail);
  EXPECT_EQ(showAt(t, 1.0f), "0:01");
  EXPECT_TRUE(GameConstants::isLevelFail);
  EXPECT_FALSE(t.stop) << "only the gameplay manager freezes it on failure";
}

TEST_F(Countdown, RunsOutInRealTime) {
  Timer& t = makeTimer(1);
  runFrames(e, 1);
  t.timeLeft = 2.5f;
  // From 2.5 s: 1.5 are left after the first stretch, about 0.9 after the second, which is past
  // the failure mark, and about -0.1 after the third, which stops the countdown.
  runSeconds(e, 1.0);
  EXPECT_FALSE(GameConstants::isLevelFail);
  runSeconds(e, 0.6);
  EXPECT_TRUE(GameConstants::isLevelFail);
  runSeconds(e, 1.0);
  EXPECT_TRUE(t.stop);
  EXPECT_EQ(label->text, "0:00");
  EXPECT_FALSE(e.isRoutineRunning(t, "labelRoutine")) << "the label routine ends once stopped";
}

TEST_F(Countdown, StandsStillWhilePausedAndWhenStopped) {
  Timer& t = makeTimer(2);
  runFrames(e, 1);
  const float before = t.timeLeft;
  // Counting transcript lines shows that the paused label routine, though still alive, writes
  // nothing new.
  const size_t textLines = e.transcript().linesOf("text").size();
  e.setTimeScale(0.0f);
  runSeconds(e, 3.0);
  EXPECT_EQ(t.timeLeft, before);
  EXPECT_EQ(e.transcript().linesOf("text").size(), textLines);
  EXPECT_TRUE(e.isRoutineRunning(t, "labelRoutine"));

  e.setTimeScale(1.0f);
  t.stop = true;
  // 0.5 is below the failure mark, so a single step of a running countdown would raise the flag.
  t.timeLeft = 0.5f;
  runSeconds(e, 1.0);
  EXPECT_EQ(t.timeLeft, 0.5f);
  EXPECT_FALSE(GameConstants::isLevelFail) << "a frozen countdown raises nothing";
  EXPECT_FALSE(e.isRoutineRunning(t, "labelRoutine"));
}

TEST_F(Countdown, UnwiredLabelStopsTheStepButTimeStillCounts) {
  test::LogCapture logs;
  auto& o = e.createObject("timerText");
  auto& t = o.addComponent<Timer>();
  runFrames(e, 2);
  EXPECT_LT(t.timeLeft, 90.0f);
  EXPECT_TRUE(logs.hasError("Timer"));
}

class Fader : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& o = e.createObject("screenFader");
    overlay = &e.createObject("overlay", &o);
    overlay->setActive(false);
    anim = &o.addComponent<Animator>();
    fader = &o.addComponent<MyScreenFader>();
    runFrames(e, 1);
  }
  Engine e;
  SceneObject* overlay = nullptr;
  Animator* anim = nullptr;
  MyScreenFader* fader = nullptr;
};

TEST_F(Fader, FadeShowsOverlayAndEndsAfterTransitionTime) {
  EXPECT_EQ(fader->anim.get(), anim) << "takes the animator of its own object on start";
  fader->startFade();
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_TRUE(anim->getBool("start"));
  EXPECT_FALSE(anim->getBool("resume"));
  runSeconds(e, 2.4);
  EXPECT_TRUE(anim->getBool("start"));
  runSeconds(e, 0.2);
  EXPECT_FALSE(anim->getBool("start"));
  EXPECT_TRUE(anim->getBool("resume"));
  EXPECT_TRUE(overlay->activeSelf()) << "nothing hides the overlay again";
}

TEST_F(Fader, PausedFadeWaitsAndASecondFadeEndsHarmlessly) {
  fader->transitionTime = 1.0f;
  e.setTimeScale(0.0f);
  fader->startFade();
  runSeconds(e, 3.0);
  EXPECT_TRUE(anim->getBool("start"));
  // Scaled time from here: the first endFade is due at 1.0 and the second at 1.5. The third start,
  // at 1.1, is therefore ended by the second endFade before the check at 1.6.
  e.setTimeScale(1.0f);
  runSeconds(e, 0.5);
  fader->startFade();
  runSeconds(e, 0.6);
  EXPECT_TRUE(anim->getBool("resume")) << "the first endFade";
  fader->startFade();  // sets start again; the second endFade then ends it
  runSeconds(e, 0.5);
  EXPECT_TRUE(anim->getBool("resume"));
  EXPECT_FALSE(anim->getBool("start"));
}

TEST_F(Fader, MissingOverlayStopsBeforeTheAnimator) {
  test::LogCapture logs;
  auto& o = e.createObject("bare");
  auto& a = o.addComponent<Animator>();
  auto& f = o.addComponent<MyScreenFader>();
  runFrames(e, 1);
  // The guard turns the stop at the missing overlay into one logged error under the given name, so
  // the checks below still run.
  Engine::guarded(&f, "startFade", [&] { f.startFade(); });
  EXPECT_FALSE(a.getBool("start"));
  EXPECT_FALSE(f.isInvoking("endFade"));
  EXPECT_EQ(logs.countErrors("startFade"), 1u);
}

TEST(UserHealth, HidesTheIconOfTheCount) {
  Engine e;
  auto& o = e.createObject("health");
  auto& h = o.addComponent<UserHealth>();
  SceneObject* icons[5];
  for (int i = 0; i < 5; ++i) icons[i] = &e.createObject("health" + std::to_string(i + 1), &o);
  h.health1 = icons[0];
  h.health2 = icons[1];
  h.health3 = icons[2];
  h.health4 = icons[3];
  h.health5 = icons[4];
  auto visible = [&] {
    std::string s;
    for (auto* i : icons) s += i->activeSelf() ? '1' : '0';
    return s;
  };
  // A count hides one icon, counted from the end: 1 takes health5, 3 takes health3, 5 takes
  // health1. Skipped counts leave their icons shown, 0, 6 and -1 change nothing, and a hidden icon
  // does not return.
  struct Step {
    int hits;
    const char* after;
  } steps[] = {{0, "11111"}, {1, "11110"}, {3, "11010"}, {6, "11010"}, {-1, "11010"}, {5, "01010"}, {1, "01010"}};
  for (auto& s : steps) {
    GameConstants::hitCount = s.hits;
    h.changeHealth();
    EXPECT_EQ(visible(), s.after) << s.hits;
  }
  GameConstants::hitCount = 0;
}

}  // namespace
}  // namespace ys
