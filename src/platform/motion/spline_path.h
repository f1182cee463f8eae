#pragma once
// A spline path: the object's ordered children are its control points. The curve is a
// centripetal Catmull-Rom spline through every point (the end segments are continued by
// mirrored points; a `closed` path joins the last point back to the first). It is measured by
// arc length, so positions are asked for by distance along the path in world units.
//
// The curve follows the points' world positions; it is rebuilt when a point, the path or one of
// its parents has moved, or the children changed, at most once a frame (a point moved during a
// frame is seen from the next frame on). A path with no points has length 0 and no
// positions (pointAt returns the path object's own position); one point is a path of length 0.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class SplinePath : public Component {
 public:
  bool closed = false;
  int samplesPerSegment = 16;  // arc-length table resolution

  float length() const;
  size_t pointCount() const;
  // The position `distance` units along the path, clamped to [0, length] (wrapped when closed).
  glm::vec3 pointAt(float distance) const;
  // The unit direction of travel there ((0, 0, 1) for a path of length 0).
  glm::vec3 tangentAt(float distance) const;
  // The distance along the path of the point nearest to `world` (sampled on the table).
  float nearestDistance(glm::vec3 world) const;

 private:
  void refresh() const;
  glm::vec3 evaluate(size_t segment, float u) const;

  mutable std::vector<glm::vec3> points_;
  mutable std::vector<float> table_;  // cumulative length at each sample
  mutable std::vector<glm::vec3> samples_;
  mutable uint64_t builtFrame_ = ~uint64_t(0);
  mutable uint64_t builtStamp_ = 0;
  mutable size_t builtChildren_ = ~size_t(0);
};

}  // namespace ys
