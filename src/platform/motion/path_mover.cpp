/*
 * Moves an object by advancing `distance` along a path and placing the object at that point.
 * startMoving either places it at once or sets a join target; onUpdate then covers the straight
 * line to that target first, and afterwards advances the distance, handles the path's ends and
 * calls place. The direction, 1 or -1, is shared by the advance and the facing.
 */
#include "platform/motion/path_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(PathMover, t) {
  t.field("path", &PathMover::path);
  t.field("speed", &PathMover::speed);
  t.field("playOnStart", &PathMover::playOnStart);
  t.field("moveToPath", &PathMover::moveToPath);
  t.field("joinNearest", &PathMover::joinNearest);
  t.field("orientToPath", &PathMover::orientToPath);
  t.field("endAction", &PathMover::endAction);
  t.field("distance", &PathMover::distance);
  t.op("startMoving", &PathMover::startMoving);
  t.op("stopMoving", &PathMover::stopMoving);
  t.op("setSpeed", &PathMover::setSpeed);
}

void PathMover::onStart() {
  if (playOnStart) startMoving();
}

void PathMover::startMoving() {
  SplinePath* p = path.get();
  if (!p) return;
  // The direction survives a stop, so a PingPong mover halted on its way back goes on backwards.
  direction_ = direction_ == 0 ? 1 : direction_;
  moving_ = true;
  joining_ = false;
  if (moveToPath) {
    if (joinNearest) distance = p->nearestDistance(transform().position());
    joinTarget_ = p->pointAt(distance);
    // An object already at the target skips the join, within a small tolerance.
    joining_ = glm::length(joinTarget_ - transform().position()) > 1e-4f;
  }
  if (!joining_) place();
}

void PathMover::stopMoving() {
  moving_ = false;
  joining_ = false;
}

void PathMover::setPath(Ref<SplinePath> newPath) {
  path = newPath;
  distance = 0.0f;
  direction_ = 1;
  joining_ = false;
}

void PathMover::onUpdate() {
  if (!moving_) return;
  SplinePath* p = path.get();
  if (!p) return;
  float step = speed * engine().deltaTime();
  if (step == 0.0f) return;
  Transform& tr = transform();
  if (joining_) {
    const glm::vec3 here = tr.position();
    const glm::vec3 to = joinTarget_ - here;
    const float left = glm::length(to);
    if (left > step) {
      if (orientToPath) tr.lookAt(joinTarget_);
      tr.setPosition(here + to / left * step);
      return;
    }
    joining_ = false;
    // What is left of the step continues on the path, so speed stays even: with 0.3 to go and a
    // step of 0.5, the path gets 0.2.
    step -= left;
  }
  const float total = p->length();
  distance += step * static_cast<float>(direction_);
  if (p->closed) {
    // floor wraps both ways: on a length of 10, 12 becomes 2 and -1 becomes 9.
    if (total > 0.0f) distance -= std::floor(distance / total) * total;
  } else if (distance > total || distance < 0.0f) {
    switch (endAction) {
      case EndAction::Stop:
        distance = std::clamp(distance, 0.0f, total);
        moving_ = false;
        break;
      case EndAction::Loop:
        distance = total > 0.0f ? distance - std::floor(distance / total) * total : 0.0f;
        break;
      case EndAction::PingPong:
        // The overshoot is reflected: on a length of 10, 11 becomes 9 and -1 becomes 1. The clamp
        // covers a step longer than the path.
        distance = distance > total ? 2.0f * total - distance : -distance;
        distance = std::clamp(distance, 0.0f, total);
        direction_ = -direction_;
        break;
    }
  }
  place();
}

void PathMover::place() {
  SplinePath* p = path.get();
  if (!p) return;
  Transform& tr = transform();
  tr.setPosition(p->pointAt(distance));
  if (orientToPath && p->length() > 0.0f) {
    // The tangent is flipped when travelling backwards, so the object faces the way it moves.
    const glm::vec3 dir = p->tangentAt(distance) * static_cast<float>(direction_);
    tr.lookAt(tr.position() + dir);
  }
}

}  // namespace ys
