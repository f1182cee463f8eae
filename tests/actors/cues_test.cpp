/*
 * Tests the timed visual cues: the siren, the arrows and back lights, the breathing marker and the
 * circling gull. The lamp tests run to chosen game times and compare the active states, written as
 * a string of 1s and 0s, with the pattern due then. The other two compare a size or a position
 * with the expected pace.
 */
#include <gtest/gtest.h>

#include "actors/back_lights_effect.h"
#include "actors/direction_arrow_anim.h"
#include "actors/rotate_around.h"
#include "actors/scaling_object.h"
#include "actors/siren_script.h"
#include "support/test_support.h"

namespace ys::test {
namespace {

std::vector<Ref<SceneObject>> lamps(Engine& e, const std::string& prefix, int n) {
  std::vector<Ref<SceneObject>> out;
  for (int i = 0; i < n; ++i) out.push_back(&e.createObject(prefix + std::to_string(i)));
  return out;
}

std::string pattern(const std::vector<Ref<SceneObject>>& l) {
  std::string s;
  for (auto& o : l) s += o->activeSelf() ? '1' : '0';
  return s;
}

TEST(SirenScript, FourStepsOfATenthOfASecondAndThePairsNeverTogether) {
  Engine e;
  auto& s = e.createObject("siren").addComponent<SirenScript>();
  s.siren = lamps(e, "light", 4);
  // Sampled mid-step: 0.05 s, 0.15 s, ... after the start.
  const char* want[] = {"1000", "1100", "0010", "0011", "1000", "1100", "0010", "0011"};
  runFrames(e, 1);
  // The effect starts in the first frame, so t0 is the time before that frame. Each run goes up to
  // t0 plus a fixed offset, so frame rounding does not add up over the steps.
  const double t0 = e.time() - 1.0 / 60.0;
  for (int i = 0; i < 8; ++i) {
    runSeconds(e, t0 + 0.1 * i + 0.05 - e.time());
    EXPECT_EQ(pattern(s.siren), want[i]) << "step " << i;
  }
  for (int f = 0; f < 120; ++f) {
    runFrames(e, 1);
    const std::string p = pattern(s.siren);
    EXPECT_FALSE((p[0] == '1' || p[1] == '1') && (p[2] == '1' || p[3] == '1')) << p;
  }
  e.setTimeScale(0.0f);
  const std::string frozen = pattern(s.siren);
  // These 60 frames cover one second of real time, about ten steps of the chase. Ten steps would
  // end two patterns further on, so a chase that ignored the pause would show.
  for (int f = 0; f < 60; ++f) e.frame(1.0 / 60.0);
  EXPECT_EQ(pattern(s.siren), frozen) << "a paused game freezes the chase";
}

TEST(DirectionArrowAnimAndBackLights, TakeTurnsAtTheirIntervals) {
  Engine e;
  auto& arrows = e.createObject("arrows").addComponent<DirectionArrowAnim>();
  arrows.Arrows = lamps(e, "arrow", 3);
  auto& back = e.createObject("backLights").addComponent<BackLightsEffect>();
  for (int i = 0; i < 2; ++i) {
    back.firstLights.push_back(&e.createObject("first" + std::to_string(i)).addComponent<Light>());
    back.secondLights.push_back(&e.createObject("second" + std::to_string(i)).addComponent<Light>());
  }
  auto backPattern = [&] {
    std::string s;
    for (auto& l : back.firstLights) s += l->gameObject().activeSelf() ? '1' : '0';
    for (auto& l : back.secondLights) s += l->gameObject().activeSelf() ? '1' : '0';
    return s;
  };
  runFrames(e, 1);
  const double t0 = e.time() - 1.0 / 60.0;
  // The arrows must hold past 0.6 s and have changed three times by 2.2 s, which puts an even
  // interval between 0.6 and about 0.73 s. The lights fit a change every 0.5 s: four by 2.2 s
  // bring the first pair back.
  struct Sample {
    double at;
    const char* arrows;
    const char* lights;
  } samples[] = {{0.1, "100", "1100"}, {0.6, "100", "0011"}, {0.8, "010", "0011"},
                 {1.1, "010", "1100"}, {1.6, "001", "0011"}, {2.2, "100", "1100"}};
  for (auto s : samples) {
    runSeconds(e, t0 + s.at - e.time());
    EXPECT_EQ(pattern(arrows.Arrows), s.arrows) << s.at;
    EXPECT_EQ(backPattern(), s.lights) << s.at;
  }
}

// From 1.0 the marker grows by 0.15 in 0.52 s. From 1.1 it first comes down by 0.1, about 0.35 s
// at that pace, so the top is due at 0.87 s.
TEST(ScalingObject, BreathesBetweenItsSizeAndOnePointOneFive) {
  struct Case {
    float startSize;
    double firstTop;  // seconds until 1.15 is reached first
  } cases[] = {{1.0f, 0.52}, {1.1f, 0.35 + 0.52}};
  for (const Case& c : cases) {
    Engine e;
    auto& o = e.createObject("marker");
    auto& s = o.addComponent<ScalingObject>();
    s.startSize = c.startSize;
    runFrames(e, 1);
    if (c.startSize != 1.0f) {
      EXPECT_NEAR(s.currScale, 1.0f, 1e-6) << "the first step lowers the factor to minSize";
    }
    double reached = -1, back = -1;
    // The cap of 600 frames, 10 s, ends the loop when a size is never reached; the -1 left in
    // place then fails the checks.
    for (int f = 0; f < 600 && back < 0; ++f) {
      runFrames(e, 1);
      const float x = o.transform().localScale().x;
      if (reached < 0 && std::abs(x - 1.15f) < 1e-5f) reached = e.time();
      if (reached >= 0 && std::abs(x - 1.0f) < 1e-5f) back = e.time();
    }
    EXPECT_NEAR(reached, c.firstTop, 0.04) << c.startSize;
    EXPECT_NEAR(back - reached, 0.52, 0.04) << c.startSize;
  }
}

TEST(RotateAround, CirclesItsTargetAtTwoHundredDegreesASecond) {
  Engine e;
  auto& centre = e.createObject("quay");
  centre.transform().setPosition({0, 5, 0});
  auto& gull = e.createObject("gull");
  gull.transform().setPosition({10, 5, 0});
  auto& r = gull.addComponent<RotateAround>();
  r.target = &centre;
  runFrames(e, 1);
  const double t0 = e.time();
  runSeconds(e, 0.45);
  const double dt = e.time() - t0;
  const glm::vec3 p = gull.transform().position();
  EXPECT_NEAR(glm::length(p - centre.transform().position()), 10.0f, 1e-3);
  const float angle = glm::degrees(std::atan2(-p.z, p.x));  // turning about +y takes +x toward -z
  // The frame before t0 has already turned the gull, hence the extra 1/60. For 0.45 s this gives
  // about 93 degrees, below the 180 where atan2 would wrap.
  EXPECT_NEAR(angle, 200.0 * (dt + 1.0 / 60.0), 2.0);
  EXPECT_GT(glm::dot(gull.transform().forward(), glm::normalize(centre.transform().position() - p)), 0.999f)
      << "it turns with the circle, still facing the centre";
}

}  // namespace
}  // namespace ys::test
