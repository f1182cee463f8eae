/*
 * Walks an object toward one child of `path` at a time, with `num` as the index of the current
 * point. `onUpdate` either calls `Move` or, once close enough, picks the next index; `target`
 * checks the index for both.
 */
#include "actors/my_way_point.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(MyWayPoint, t) {
  t.field("waypoints", &MyWayPoint::waypoints);
  t.field("path", &MyWayPoint::path);
  t.field("num", &MyWayPoint::num);
  t.field("minDistance", &MyWayPoint::minDistance);
  t.field("speed", &MyWayPoint::speed);
  t.field("rand", &MyWayPoint::rand);
  t.field("go", &MyWayPoint::go);
  t.field("reverse", &MyWayPoint::reverse);
  t.op("Move", &MyWayPoint::Move);
}

void MyWayPoint::onStart() {
  SceneObject* p = path.get();
  if (!p) return;
  // An empty path in reverse gives -1, which `target` rejects before its cast to an unsigned type.
  num = reverse ? static_cast<int>(p->transform().childCount()) - 1 : 0;
}

SceneObject* MyWayPoint::target() const {
  SceneObject* p = path.get();
  if (!p || num < 0 || static_cast<size_t>(num) >= p->transform().childCount()) return nullptr;
  return &p->transform().child(static_cast<size_t>(num));
}

// A missing path, point or waypoints list quietly skips the frame.
void MyWayPoint::onUpdate() {
  SceneObject* t = target();
  if (!t) return;
  const float d = glm::length(t->transform().position() - transform().position());
  if (!go) return;
  if (d > minDistance) {
    Move();
    return;
  }
  const int count = static_cast<int>(path->transform().childCount());
  if (rand) {
    if (waypoints.empty()) return;
    // `waypoints` supplies only the size of the draw; the point itself is still looked up among
    // the children of `path`.
    num = engine().random().range(0, static_cast<int>(waypoints.size()));
  } else if (reverse) {
    // With four points the order is 3, 2, 1, 0, then 3 again.
    num = num == 0 ? count - 1 : num - 1;
  } else if (num + 1 == count) {
    log::info("outside");
    go = false;
    // Setting `go` again after the halt therefore heads for the first point.
    num = 0;
  } else {
    num = num + 1;
  }
}

void MyWayPoint::Move() {
  SceneObject* t = target();
  if (!t) return;
  Transform& tr = transform();
  // Turning comes first because the step follows `forward`, which depends on the new rotation.
  tr.lookAt(t->transform().position());
  tr.setPosition(tr.position() + tr.forward() * (speed * Time::deltaTime()));
}

}  // namespace ys
