#pragma once
// A path mover: carries its object along a SplinePath at `speed` world units per second of
// game time, measured along the curve, turning it to face the direction of travel
// (`orientToPath`). Operations (also callable from scene buttons and delayed calls):
//   startMoving()  moves from the current distance; with `moveToPath` the object first goes in
//                  a straight line, at the same speed, from where it stands to the path's start
//                  (or, with `joinNearest`, to the nearest point of the path) and follows the
//                  path from there
//   stopMoving()   halts where it is; the distance is kept for the next start
//   setSpeed(v)    takes effect at once, moving or not
//   setPath(path)  a new path, followed from its start at the next startMoving
// At the end of an open path the mover stops (`endAction` Stop), starts over (Loop) or turns
// back (PingPong); a closed path always wraps. Without a path, start does nothing.
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/motion/spline_path.h"

namespace ys {

class PathMover : public Component {
 public:
  enum class EndAction { Stop, Loop, PingPong };

  Ref<SplinePath> path;
  float speed = 2.0f;
  bool playOnStart = false;
  bool moveToPath = false;
  bool joinNearest = false;
  bool orientToPath = true;
  EndAction endAction = EndAction::Loop;  // scene files: 0 Stop, 1 Loop, 2 PingPong
  float distance = 0.0f;                  // along the path

  void onStart() override;
  void onUpdate() override;

  void startMoving();
  void stopMoving();
  void setSpeed(float unitsPerSecond) { speed = unitsPerSecond; }
  void setPath(Ref<SplinePath> newPath);

  bool isMoving() const { return moving_; }
  bool isJoining() const { return joining_; }
  int direction() const { return direction_; }

 private:
  void place();
  bool moving_ = false;
  bool joining_ = false;
  int direction_ = 1;
  glm::vec3 joinTarget_{0.0f};
};

}  // namespace ys
