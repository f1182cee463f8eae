/*
 * Checks two ways of moving an object: at a constant rate per second, and along a smooth curve
 * laid through a path object's children. The curve is measured by arc length, so a mover's
 * distance is in world units and its speed holds round the bends. A path takes up its points when
 * a frame runs, which is why the tests run one before they measure it or start a mover. Expected
 * positions come from speed times time, with tolerances of about a frame's travel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/motion/constant_mover.h"
#include "platform/motion/path_mover.h"
#include "support/test_support.h"

namespace ys {
namespace {

using test::runFrames;
using test::runSeconds;

// The points become children in list order, and that order is the order of the curve. The path
// object is left at the origin, so local positions are also world positions. An empty list gives a
// path with no children.
SplinePath& makePath(Engine& e, std::vector<glm::vec3> points, bool closed = false) {
  auto& p = e.createObject("path");
  for (size_t i = 0; i < points.size(); ++i)
    e.createObject("p" + std::to_string(i), &p).transform().setLocalPosition(points[i]);
  auto& s = p.addComponent<SplinePath>();
  s.closed = closed;
  return s;
}

TEST(ConstantMover, ShiftsAndTurnsPerSecondInItsOwnOrWorldAxes) {
  Engine e;
  auto& a = e.createObject("a");
  a.transform().setEulerAngles({0, 90, 0});
  auto& ma = a.addComponent<ConstantMover>();
  ma.translation = {0, 0, 2};  // own forward: world +x
  auto& b = e.createObject("b");
  b.transform().setEulerAngles({0, 90, 0});
  auto& mb = b.addComponent<ConstantMover>();
  mb.translation = {0, 0, 2};
  // The heading changes all the while, but movement in world axes still runs straight along z.
  // From 90 degrees, a second at 45 degrees per second gives 135, which faces (1, 0, -1).
  mb.translateInWorld = true;
  mb.rotation = {0, 45, 0};
  runSeconds(e, 1.0);
  // At 2 m/s one frame is 0.033 m, so the tolerance allows for a single frame more or less.
  EXPECT_NEAR(a.transform().position().x, 2.0f, 0.05f);
  EXPECT_NEAR(b.transform().position().z, 2.0f, 0.05f);
  EXPECT_NEAR(glm::dot(b.transform().forward(), glm::normalize(glm::vec3(1, 0, -1))), 1.0f, 1e-3)
      << "90 + 45 degrees of heading";
  // The two objects test separate reasons to stand still: a is switched off, while b stays enabled
  // and is held by the time scale alone. Once time runs again, a must still not move.
  ma.setEnabled(false);
  e.setTimeScale(0.0f);
  const glm::vec3 pa = a.transform().position(), pb = b.transform().position();
  runFrames(e, 30);
  EXPECT_EQ(b.transform().position(), pb) << "game time stands still";
  e.setTimeScale(1.0f);
  runSeconds(e, 0.5);
  EXPECT_EQ(a.transform().position(), pa) << "disabled";
}

TEST(SplinePath, PassesThroughItsPointsAndMeasuresByArcLength) {
  Engine e;
  SplinePath& p = makePath(e, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10.5f}});
  runFrames(e, 1);
  EXPECT_NEAR(glm::length(p.pointAt(0) - glm::vec3(0, 0, 0)), 0.0f, 1e-4);
  EXPECT_NEAR(glm::length(p.pointAt(p.length()) - glm::vec3(0, 0, 10.5f)), 0.0f, 1e-4);
  // The middle points lie on the curve: the nearest sample is within a few centimetres.
  for (glm::vec3 q : {glm::vec3(10, 0, 0), glm::vec3(10, 0, 10)})
    EXPECT_LT(glm::length(p.pointAt(p.nearestDistance(q)) - q), 0.1f);
  EXPECT_GT(p.length(), 30.0f);
  EXPECT_LT(p.length(), 34.0f) << "close to the polyline's 30.5 m, a little longer round the bends";
  // Equal steps of distance are equal steps along the curve.
  float prev = -1;
  // The chord is the straight line between two points 0.5 apart along the curve, so it falls
  // slightly short of 0.5 on a bend; the tolerance covers that. The start value of -1 marks that
  // there is no earlier chord to compare with.
  for (float d = 0; d + 0.5f < p.length(); d += 0.5f) {
    const float chord = glm::length(p.pointAt(d + 0.5f) - p.pointAt(d));
    EXPECT_NEAR(chord, 0.5f, 0.02f) << d;
    if (prev >= 0) {
      EXPECT_NEAR(chord, prev, 0.02f);
    }
    prev = chord;
  }
  // Moving a point rebuilds the curve from the next frame.
  p.transform().child(3).transform().setLocalPosition({0, 0, 20});
  // The new end point and length can be read only after this frame has rebuilt the curve.
  runFrames(e, 1);
  EXPECT_NEAR(glm::length(p.pointAt(p.length()) - glm::vec3(0, 0, 20)), 0.0f, 1e-4);
}

TEST(SplinePath, DegenerateAndClosedPaths) {
  Engine e;
  SplinePath& none = makePath(e, {});
  none.transform().setPosition({3, 0, 0});
  SplinePath& one = makePath(e, {{1, 2, 3}});
  SplinePath& twice = makePath(e, {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}});
  SplinePath& ring = makePath(e, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
  runFrames(e, 1);
  EXPECT_EQ(none.length(), 0.0f);
  // With no points, the path object's own position stands in for the curve, whatever distance is
  // asked for.
  EXPECT_EQ(none.pointAt(4), glm::vec3(3, 0, 0));
  EXPECT_EQ(one.length(), 0.0f);
  EXPECT_EQ(one.pointAt(1), glm::vec3(1, 2, 3));
  EXPECT_NEAR(twice.length(), 5.0f, 0.01f) << "a repeated point divides by nothing";
  // Two points at the same place make a segment of zero length. Dividing by it would give NaN,
  // which would spread into the positions sampled here.
  for (float d = 0; d < 5; d += 0.25f) EXPECT_FALSE(std::isnan(twice.pointAt(d).x));
  EXPECT_NEAR(glm::length(ring.pointAt(ring.length() + 1.0f) - ring.pointAt(1.0f)), 0.0f, 1e-3) << "wraps";
  // The sides of the square add up to 40, so a length over 38 shows that the closing side from the
  // last point to the first is counted. The three open sides alone come to about 30.
  EXPECT_GT(ring.length(), 38.0f);
}

TEST(PathMover, MovesAtTrueUnitsPerSecondAlongTheCurve) {
  Engine e;
  SplinePath& p = makePath(e, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 30}});
  auto& walker = e.createObject("walker");
  auto& m = walker.addComponent<PathMover>();
  m.path = &p;
  m.speed = 3.0f;
  m.endAction = PathMover::EndAction::Stop;
  runFrames(e, 1);
  m.startMoving();
  glm::vec3 last = walker.transform().position();
  float travelled = 0;
  // Ten seconds at 3 m/s cover 30 m of a path more than 50 m long, so the walker does not reach
  // the end here.
  for (int f = 0; f < 600; ++f) {
    runFrames(e, 1);
    const glm::vec3 now = walker.transform().position();
    travelled += glm::length(now - last);
    last = now;
    // Checked once per whole second: at f = 59, 60 frames have run and the distance should be 3 m.
    // Summed from positions rather than read from the mover, it measures real movement in space.
    if (f % 60 == 59 && m.isMoving()) {
      EXPECT_NEAR(travelled, 3.0f * (f + 1) / 60.0f, 0.05f) << "after " << (f + 1) / 60 << " s";
      EXPECT_GT(glm::dot(walker.transform().forward(), p.tangentAt(m.distance)), 0.99f) << "faces its way";
    }
  }
  EXPECT_LT(travelled, p.length() + 0.01f);

  // Stop keeps the distance, a new speed counts at once; at the end it stops.
  m.distance = 5;
  m.startMoving();
  runSeconds(e, 1.0);
  m.stopMoving();
  const float d = m.distance;
  runSeconds(e, 1.0);
  EXPECT_EQ(m.distance, d);
  m.setSpeed(6.0f);
  m.startMoving();
  runSeconds(e, 1.0);
  // The tolerance is a little over one frame's travel, 0.1 m at this speed.
  EXPECT_NEAR(m.distance - d, 6.0f, 0.15f);
  // Half a metre at 6 m/s takes 1/12 s, so the end comes early in the next second. The distance
  // must be set to the length exactly, hence EXPECT_EQ below.
  m.distance = p.length() - 0.5f;
  runSeconds(e, 1.0);
  EXPECT_FALSE(m.isMoving());
  EXPECT_EQ(m.distance, p.length());
}

TEST(PathMover, EndActionsAndANewPath) {
  Engine e;
  SplinePath& line = makePath(e, {{0, 0, 0}, {0, 0, 4}});
  SplinePath& other = makePath(e, {{20, 0, 0}, {20, 0, 4}});
  // Three seconds at 2 m/s make 6 m, 2 m more than the line has. Stop holds at 4, Loop starts over
  // and reaches 6 - 4 = 2, and PingPong turns round and is back at 4 - 2 = 2.
  struct Case {
    PathMover::EndAction action;
    float after3s;  // distance after 3 s at 2 m/s on the 4 m line
    bool moving;
  } cases[] = {{PathMover::EndAction::Stop, 4.0f, false},
               {PathMover::EndAction::Loop, 2.0f, true},
               {PathMover::EndAction::PingPong, 2.0f, true}};
  for (const Case& c : cases) {
    auto& w = e.createObject("w");
    auto& m = w.addComponent<PathMover>();
    m.path = &line;
    m.speed = 2.0f;
    m.endAction = c.action;
    m.playOnStart = true;
    runFrames(e, 1);
    // With playOnStart the mover sets off in the frame above, so that frame is taken off the three
    // seconds.
    runSeconds(e, 3.0 - 1.0 / 60.0);
    EXPECT_NEAR(m.distance, c.after3s, 0.05f) << static_cast<int>(c.action);
    EXPECT_EQ(m.isMoving(), c.moving);
    // Loop and PingPong both end at 2, so the direction is what tells them apart.
    if (c.action == PathMover::EndAction::PingPong) {
      EXPECT_EQ(m.direction(), -1);
    }
    e.destroy(w);
    runFrames(e, 1);
  }
  // Assigning a path with the move-to option: first straight to its start, then along it.
  auto& w = e.createObject("runner");
  w.transform().setPosition({14, 0, 0});
  auto& m = w.addComponent<PathMover>();
  m.path = &line;
  m.speed = 2.0f;
  runFrames(e, 1);
  m.moveToPath = true;
  m.setPath(&other);
  m.startMoving();
  EXPECT_TRUE(m.isJoining());
  // The gap from x = 14 to 20 is 6 m, three seconds at this speed. After two seconds the runner is
  // 4 m across, and the distance along the path has not begun to count.
  runSeconds(e, 2.0);
  EXPECT_NEAR(w.transform().position().x, 18.0f, 0.1f) << "on its way across";
  EXPECT_NEAR(m.distance, 0.0f, 1e-6);
  runSeconds(e, 2.0);
  EXPECT_FALSE(m.isJoining());
  EXPECT_NEAR(w.transform().position().x, 20.0f, 1e-3);
  // The third second finishes the crossing and the fourth covers 2 m of the path.
  EXPECT_NEAR(m.distance, 2.0f, 0.1f);
}

}  // namespace
}  // namespace ys
