#pragma once
// A walker from point to point of a path (an object whose ordered children are the points):
// forward once, halting for good at the last point; backward in an endless loop; or hopping to
// random points drawn from [0, waypoints length). It faces each point (pitching on slopes) and
// walks `speed` units per second of game time until within `minDistance` of it.
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class MyWayPoint : public Component {
 public:
  std::vector<Ref<SceneObject>> waypoints;
  Ref<SceneObject> path;
  int num = 0;
  float minDistance = 0.5f;
  float speed = 2.0f;
  bool rand = false;
  bool go = true;
  bool reverse = false;

  void onStart() override;
  void onUpdate() override;
  void Move();

 private:
  SceneObject* target() const;
};

}  // namespace ys
