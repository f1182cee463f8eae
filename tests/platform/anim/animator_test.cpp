/*
 * Exercises Animator's named parameters and its playback clock, each on a fresh Engine with one
 * object and no clips, so neither depends on a pose or a state graph.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace ys {
namespace {

TEST(Animator, ParametersByNameAndKind) {
  Engine e;
  auto& a = e.createObject("fader").addComponent<Animator>();
  EXPECT_FALSE(a.getBool("start"));
  EXPECT_FALSE(a.hasParameter("start"));
  a.setBool("start", true);
  a.setFloat("blend", 0.25f);
  a.setInteger("stage", 3);
  EXPECT_TRUE(a.getBool("start"));
  EXPECT_EQ(a.getFloat("blend"), 0.25f);
  EXPECT_EQ(a.getInteger("stage"), 3);
  EXPECT_EQ(a.getFloat("start"), 0.0f) << "kinds are separate";
  a.setBool("start", false);
  EXPECT_FALSE(a.getBool("start"));
  EXPECT_TRUE(a.hasParameter("start"));
}

TEST(Animator, PlaybackFollowsSpeedGameTimeAndEnabled) {
  Engine e;
  auto& a = e.createObject("arm").addComponent<Animator>();
  a.speed = 2.0f;
  test::runSeconds(e, 1.0);
  const double afterOne = a.playbackTime();
  EXPECT_NEAR(afterOne, 2.0, 0.05);
  // The object's speed is still 2 here, so exact equality shows that scaled game time drives the
  // clock: at scale 0 not even a fraction of a frame is added.
  e.setTimeScale(0.0f);
  test::runSeconds(e, 1.0);
  EXPECT_EQ(a.playbackTime(), afterOne);
  e.setTimeScale(1.0f);
  a.setEnabled(false);
  test::runSeconds(e, 1.0);
  EXPECT_EQ(a.playbackTime(), afterOne);
}

}  // namespace
}  // namespace ys
