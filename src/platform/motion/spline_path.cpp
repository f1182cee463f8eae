/*
 * Turns the positions of an object's children into a smooth curve and answers questions about it
 * by distance travelled. refresh() samples the curve through evaluate() and stores each sample
 * beside the length reached there, so samples_ and table_ share their size and index. Every public
 * query goes through refresh() first and then reads that cache; pointAt() maps a distance back to
 * a segment and a parameter and evaluates the curve again there.
 */
#include "platform/motion/spline_path.h"

#include <algorithm>
#include <cmath>

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(SplinePath, t) {
  t.field("closed", &SplinePath::closed);
  t.field("samplesPerSegment", &SplinePath::samplesPerSegment);
}

namespace {
// Knot spacing of the centripetal form: the square root of the distance, never zero so that
// repeated points do not divide by zero.
float knot(glm::vec3 a, glm::vec3 b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); }

// When t lies outside [ta, tb] this extrapolates, which evaluate() relies on. ta and tb must
// differ; knot()'s floor sees to that.
glm::vec3 lerpAt(glm::vec3 a, glm::vec3 b, float ta, float tb, float t) {
  return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
}
}  // namespace

void SplinePath::refresh() const {
  Engine& e = engine();
  const Transform& tr = transform();
  const size_t n = tr.childCount();
  if (builtFrame_ == e.frameCount() && builtChildren_ == n) return;
  uint64_t stamp = tr.changeStamp();
  for (size_t i = 0; i < n; ++i) stamp = std::max(stamp, tr.child(i).transform().changeStamp());
  // Stored before the stamp test, so an unchanged path scans its children once a frame rather than
  // on every query.
  builtFrame_ = e.frameCount();
  if (stamp == builtStamp_ && n == builtChildren_) return;
  builtStamp_ = stamp;
  builtChildren_ = n;

  points_.clear();
  for (size_t i = 0; i < n; ++i) points_.push_back(tr.child(i).transform().position());
  samples_.clear();
  table_.clear();
  if (points_.size() < 2) return;
  // Four open points give 3 segments and, at 16 samples each, 49 table entries; closed, they give
  // 4 segments and 65 entries.
  const size_t segments = closed ? points_.size() : points_.size() - 1;
  const int spp = std::max(samplesPerSegment, 1);
  float total = 0.0f;
  glm::vec3 prev = evaluate(0, 0.0f);
  samples_.push_back(prev);
  table_.push_back(0.0f);
  for (size_t s = 0; s < segments; ++s)
    for (int k = 1; k <= spp; ++k) {
      glm::vec3 p = evaluate(s, static_cast<float>(k) / static_cast<float>(spp));
      total += glm::length(p - prev);
      samples_.push_back(p);
      table_.push_back(total);
      prev = p;
    }
}

// A u of 0 yields p1 and a u of 1 yields p2, so neighbouring segments meet at their shared control
// point.
glm::vec3 SplinePath::evaluate(size_t segment, float u) const {
  const size_t n = points_.size();
  auto at = [&](long i) -> glm::vec3 {
    if (closed) return points_[static_cast<size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % n)];
    if (i < 0) return 2.0f * points_[0] - points_[1];
    if (i >= static_cast<long>(n)) return 2.0f * points_[n - 1] - points_[n - 2];
    return points_[static_cast<size_t>(i)];
  };
  const long s = static_cast<long>(segment);
  const glm::vec3 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
  const float t0 = 0.0f, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  const float t = t1 + (t2 - t1) * u;
  // Barry and Goldman's pyramid.
  const glm::vec3 a1 = lerpAt(p0, p1, t0, t1, t), a2 = lerpAt(p1, p2, t1, t2, t), a3 = lerpAt(p2, p3, t2, t3, t);
  const glm::vec3 b1 = lerpAt(a1, a2, t0, t2, t), b2 = lerpAt(a2, a3, t1, t3, t);
  return lerpAt(b1, b2, t1, t2, t);
}

float SplinePath::length() const {
  refresh();
  return table_.empty() ? 0.0f : table_.back();
}

size_t SplinePath::pointCount() const {
  refresh();
  return points_.size();
}

glm::vec3 SplinePath::pointAt(float distance) const {
  refresh();
  if (points_.empty()) return transform().position();
  if (samples_.empty() || table_.back() <= 0.0f) return points_[0];
  const float total = table_.back();
  // With a total of 10, a closed path turns -3 into 7 and 23 into 3.
  distance = closed ? distance - std::floor(distance / total) * total : std::clamp(distance, 0.0f, total);
  // table_[0] is 0 and distance is not negative, so i is at least 1 and table_[i - 1] exists. An
  // open path asked for its full length finds no larger entry and gets the last sample.
  auto it = std::upper_bound(table_.begin(), table_.end(), distance);
  if (it == table_.end()) return samples_.back();
  const size_t i = static_cast<size_t>(it - table_.begin());  // table_[i-1] <= d < table_[i]
  const float span = table_[i] - table_[i - 1];
  const float f = span > 0.0f ? (distance - table_[i - 1]) / span : 0.0f;
  // Evaluate the curve between the two samples rather than the chord, so the figure stays on it.
  const int spp = std::max(samplesPerSegment, 1);
  // With 16 samples a segment, i = 18 gives seg 1 and u = (1 + f) / 16.
  const size_t seg = (i - 1) / static_cast<size_t>(spp);
  const float u = (static_cast<float>((i - 1) % static_cast<size_t>(spp)) + f) / static_cast<float>(spp);
  return evaluate(seg, u);
}

glm::vec3 SplinePath::tangentAt(float distance) const {
  const float total = length();
  if (total <= 0.0f) return {0.0f, 0.0f, 1.0f};
  const float h = std::min(0.05f, total * 0.01f);
  float a = distance - h, b = distance + h;
  if (!closed) {
    a = std::clamp(a, 0.0f, total);
    b = std::clamp(b, 0.0f, total);
  }
  glm::vec3 d = pointAt(b) - pointAt(a);
  float len = glm::length(d);
  return len > 1e-7f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

float SplinePath::nearestDistance(glm::vec3 world) const {
  refresh();
  float best = 0.0f, bestD = 1e30f;
  for (size_t i = 0; i < samples_.size(); ++i) {
    float d = glm::length(samples_[i] - world);
    // The test is strict, so of equally near samples the first wins; without samples the result
    // stays 0.
    if (d < bestD) {
      bestD = d;
      best = table_[i];
    }
  }
  return best;
}

}  // namespace ys
