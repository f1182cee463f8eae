#pragma once
// The autopilot: plays the loaded level with the player's own controls only. Every frame, in
// the input phase, it reads the pose and speed of the vehicle the player drives, the zone the
// target arrow points at and the level's authored route (AutopilotStep children of the
// level's `route` object), and holds gas, brake, steer, handbrake and the lift as a finger
// would; it taps the objective box's OK when the box is up. It never moves an object or writes
// game state: what it does reaches the game as input, and the transcript shows it as the
// same control records a person's input gives.
//
// When the level has completed or failed it lets go of everything, writes one log line with
// the outcome and the time left, and ends the run `quitAfter` seconds later; a route's `end`
// step does the same where a job ends in neither.
//
// A scene other than the campaign's hands it a route of its own (the proving ground: the
// route of the chosen job's pad) with followRoute().
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;
class AutopilotStep;
class VehicleController;

class Autopilot : public EngineSystem {
 public:
  // After every platform system: what it holds and taps this frame reaches the game in the
  // next, as a person's input arriving between two frames does.
  static constexpr SystemPlace kPlace = SystemPlace::Game;
  explicit Autopilot(Engine& engine) : engine_(engine) {}
  void input() override;
  void beforeSceneUnload() override;
  // Plays this route (the AutopilotStep children of `route`) in place of the level's, from its
  // first step; `name` is what the log calls it. Kept until the scene unloads.
  void followRoute(SceneObject* route, std::string name);

  float quitAfter = 2.0f;  // negative: keep the run going after the level ends

  enum class Outcome { Playing, Complete, Failed, Ended };
  Outcome outcome() const { return outcome_; }
  size_t stepIndex() const { return step_; }

 private:
  struct Controls {
    float gas = 0, brake = 0, steer = 0, handbrake = 0, lift = 0;
  };
  void begin();
  void runStep(Controls& c);
  bool drive(Controls& c, glm::vec3 target, float speed, float tolerance, bool reverse, bool stop);
  bool followLine(Controls& c, const AutopilotStep& s, float speed);
  bool forks(Controls& c, float height, float most);
  bool standStill(Controls& c);
  bool held() const;
  bool tap(const AutopilotStep& s);
  void touch(SceneObject& widget);
  void finish(Outcome how);
  void nextStep();
  void apply(const Controls& c);
  void letGoOfOthers();
  void tapOk();
  SceneObject* vehicle() const;
  SceneObject* arrowZone() const;

  Engine& engine_;
  Ref<GamePlayManager> gpm_;
  std::vector<Ref<AutopilotStep>> route_;
  Ref<SceneObject> given_;
  std::string givenName_;
  // Controls beyond the pedals, steering and lift that a `hold` step holds (the hose, the
  // joystick's axes), by name.
  std::map<std::string, float> others_;
  size_t step_ = 0;
  int level_ = 0;
  bool stopping_ = false;
  double stepStart_ = 0, boxSince_ = -1, quitAt_ = -1;
  // What the player could see change, counted each frame; a wait compares with the counts
  // when the last movement before it began, so a change while arriving still counts.
  struct Seen {
    int vehicle = 0, zone = 0, text = 0;
  };
  void watch();
  Ref<SceneObject> lastVehicle_, lastZone_;
  std::string lastText_;
  Seen seen_, atMove_;
  Controls held_;
  Outcome outcome_ = Outcome::Playing;
};

}  // namespace ys
