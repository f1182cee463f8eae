#pragma once
// One waypoint of a level's authored route: a child of the level's `route` object, placed and
// turned where the step leads, run in child order by the autopilot.
//
// Actions:
//   drive    drive to the waypoint (within `tolerance`), at up to `speed` m/s
//   zone     drive to the zone the target arrow points at
//   align    come onto the line through the waypoint along its forward axis and follow it there
//   creep    follow that line slowly (`speed`, 1 m/s by default) until the waypoint is reached
//   reverse  back up to the waypoint
//   forks    hold the lift until the fork carriage stands at `height` (its local height)
//   lower    the same, downwards (by default to the lowest height)
//   wait     stand still for `seconds`, and then until `until` happens: "vehicle" (the player
//            is handed another vehicle), "zone" (the arrow points at another zone), "text" (a
//            new objective text) or "" (nothing more)
//   hold     hold the player's control `control` (the hose, a joystick axis, ...) at `value`
//            from now on, until another hold of it or the run's end; the vehicle stands still
//   tap      tap the on-screen button at the scene path `target` once it shows
//   end      let go of everything and end the run, where a job ends in neither completion nor
//            failure
// A driving step ends at once when the vehicle is held where it stands (a pad that freezes it).
// With `stop` the vehicle comes to rest before the next step starts.
#include <string>

#include "platform/core/engine.h"

namespace ys {

class AutopilotStep : public Component {
 public:
  std::string action = "drive";
  float speed = 0.0f;  // 0: the action's own default
  float tolerance = 1.5f;
  float height = -0.8f;
  float seconds = 0.0f;
  std::string until;
  bool stop = false;
  std::string control;
  float value = 0.0f;
  std::string target;
};

}  // namespace ys
