/*
 * Each frame input() turns the state of the level into one set of wanted controls, and apply()
 * sends the differences to Input. The first frame that finds a GamePlayManager calls begin(),
 * which collects the route; from then on watch() counts visible changes and runStep() works on
 * route_[step_], with helpers that fill the Controls and return true once their goal is met.
 * nextStep() restarts the clock and the baseline a wait compares with. A set quitAt_ ends the
 * playing: input() then only waits to request the quit. The helpers that call vehicle() rely on
 * input() having found one.
 */
#include "play/autopilot.h"

#include <algorithm>
#include <cmath>

#include "cameras/my_look_at.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_rect.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/autopilot_step.h"
#include "play/dialog_script.h"
#include "play/game_play_manager.h"
#include "play/level_manager.h"
#include "play/timer.h"
#include "state/game_constants.h"

namespace ys {

namespace {

// Counted on engine_.time() from nextStep(), coming to rest included. A step that runs over is
// logged and treated as done, so the route goes on.
constexpr double kStepLimit = 120.0;  // seconds a step may take before the autopilot gives up on it
constexpr int kTouchId = 9;

// Controls move in steps a finger can tell apart, so that a small wobble is no new record.
float quantize(float v, float step) { return std::round(v / step) * step; }

// Drops the height: the y of the result is the world z.
glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

// Depth first, starting with the object itself; the first match wins.
Component* findInChildren(const SceneObject& o, std::string_view type) {
  if (Component* c = o.componentOfType(type)) return c;
  for (size_t i = 0; i < o.transform().childCount(); ++i)
    if (Component* c = findInChildren(o.transform().child(i), type)) return c;
  return nullptr;
}

// Steps that leave the vehicle where it stands; a wait after them counts what changed since the
// last step that moved it.
bool standing(const std::string& a) {
  // runStep() also uses this to ignore `stop` on these actions. An action missing from the list
  // counts as a movement.
  return a == "wait" || a == "forks" || a == "lower" || a == "hold" || a == "tap" || a == "end";
}

}  // namespace

// An empty gpm_ is what makes input() look for the next scene's manager and call begin() again.
void Autopilot::beforeSceneUnload() {
  gpm_ = {};
  route_.clear();
  given_ = {};
  givenName_.clear();
  others_.clear();
}

// Before the manager is found the route is only stored, and begin() picks it up later; after that
// the run restarts at once from step 0. With a null route begin() falls back to the level's own.
void Autopilot::followRoute(SceneObject* route, std::string name) {
  given_ = Ref<SceneObject>(route);
  givenName_ = std::move(name);
  if (gpm_) begin();
}

// The player object wins when both are active. Null when neither is, and input() then runs no
// step.
SceneObject* Autopilot::vehicle() const {
  GamePlayManager& m = *gpm_;
  if (m.player && m.player->activeInHierarchy()) return m.player.get();
  if (m.truck && m.truck->activeInHierarchy()) return m.truck.get();
  return nullptr;
}

SceneObject* Autopilot::arrowZone() const {
  if (!gpm_->arrow) return nullptr;
  auto* look = gpm_->arrow->getComponent<MyLookAt>();
  return look ? look->target.get() : nullptr;
}

// Levels count from 1 and the list from 0, so level 3 takes levels[2]. Children of the route
// without an AutopilotStep are skipped.
void Autopilot::begin() {
  level_ = GameConstants::activeLevel;
  route_.clear();
  step_ = 0;
  outcome_ = Outcome::Playing;
  quitAt_ = -1;
  SceneObject* root = nullptr;
  if (gpm_->lm && level_ >= 1 && static_cast<size_t>(level_) <= gpm_->lm->levels.size())
    root = gpm_->lm->levels[level_ - 1].get();
  SceneObject* route = given_ ? given_.get() : root ? root->transform().find("route") : nullptr;
  if (route)
    for (size_t i = 0; i < route->transform().childCount(); ++i)
      if (auto* s = route->transform().child(i).getComponent<AutopilotStep>()) route_.emplace_back(s);
  const std::string what =
      givenName_.empty() ? fmt::format("level {}", level_) : fmt::format("{} (level {})", givenName_, level_);
  if (route_.empty())
    log::error("autopilot: {} has no route", what);
  else
    log::info("autopilot: {}, {} steps, from {}", what, route_.size(), route_[0]->gameObject().name());
  // Count the present state first, then take it as the baseline: nextStep() sets none when the
  // route opens with a standing step, and a wait there would compare with old counts.
  watch();
  atMove_ = seen_;
  nextStep();
}

void Autopilot::nextStep() {
  stepStart_ = engine_.time();
  stopping_ = false;
  // Only a movement renews the baseline. If a drive starts with zone count 2 and arriving makes it
  // 3, the wait after it sees 3 > 2 and need not see another change.
  if (step_ < route_.size() && route_[step_] && !standing(route_[step_]->action)) atMove_ = seen_;
}

// The counts only grow, so a change from A to B and back to A counts as two and is not missed.
void Autopilot::watch() {
  SceneObject* v = vehicle();
  SceneObject* z = arrowZone();
  const std::string text =
      gpm_->dialogScript && gpm_->dialogScript->dialogText ? gpm_->dialogScript->dialogText->text : "";
  if (v != lastVehicle_.get()) ++seen_.vehicle;
  if (z != lastZone_.get()) ++seen_.zone;
  if (text != lastText_) ++seen_.text;
  lastVehicle_ = Ref<SceneObject>(v);
  lastZone_ = Ref<SceneObject>(z);
  lastText_ = text;
}

void Autopilot::input() {
  if (!gpm_) {
    gpm_ = Ref<GamePlayManager>(engine_.findObjectOfType<GamePlayManager>());
    if (!gpm_) return;
    begin();
  }
  // Set by finish(), so nothing below runs once the outcome is known.
  if (quitAt_ >= 0) {
    if (engine_.unscaledTime() + 1e-9 >= quitAt_) engine_.requestQuit();
    return;
  }
  GamePlayManager& m = *gpm_;
  const bool failed = m.levelFailPanel && m.levelFailPanel->activeInHierarchy();
  // adCheck is read as completion and wins when the fail panel is up as well.
  if (m.adCheck || failed) {
    finish(m.adCheck ? Outcome::Complete : Outcome::Failed);
    return;
  }

  watch();
  Controls c;
  // The objective box covers the controls: read it, then tap OK, standing still meanwhile.
  SceneObject* box = m.dialogScript ? &m.dialogScript->gameObject() : nullptr;
  // stepStart_ is not moved while the box is up, so that time counts towards a wait's seconds and
  // the step limit.
  if (box && box->activeInHierarchy()) {
    if (boxSince_ < 0) boxSince_ = engine_.time();
    c.handbrake = 1;
    // The clock restarts after each tap, so a box that stays up is tapped again every half second.
    if (engine_.time() - boxSince_ >= 0.5) {
      tapOk();
      boxSince_ = engine_.time();
    }
    apply(c);
    return;
  }
  // Gives the next box its full half second before the tap.
  boxSince_ = -1;
  // With the route used up or no active vehicle, the handbrake stays on until the level has an
  // outcome.
  if (step_ < route_.size() && vehicle())
    runStep(c);
  else
    c.handbrake = 1;
  apply(c);
}

void Autopilot::finish(Outcome how) {
  apply({});
  letGoOfOthers();
  outcome_ = how;
  const GamePlayManager& m = *gpm_;
  const float left = m.time ? m.time->timeLeft : 0.0f;
  if (how == Outcome::Ended)
    log::info("autopilot: {} ended at {:.2f} s", givenName_.empty() ? "the route" : givenName_, engine_.time());
  else
    log::info("autopilot: level {} {} at {:.2f} s with {:.2f} s of {:.0f} s left", level_,
              how == Outcome::Complete ? "complete" : "failed", engine_.time(), left, Timer::limitForLevel(level_));
  // A negative quitAfter still needs quitAt_ >= 0 to stop the playing, so it gets a time that
  // never comes.
  quitAt_ = quitAfter >= 0 ? engine_.unscaledTime() + quitAfter : 1e300;
}

// The button may sit directly under the dialog or inside its `box` child.
void Autopilot::tapOk() {
  SceneObject* ok = gpm_->dialogScript->transform().find("okBtn");
  if (!ok) ok = gpm_->dialogScript->transform().find("box/okBtn");
  if (!ok) {
    log::error("autopilot: the objective box has no okBtn");
    return;
  }
  touch(*ok);
}

// Down and up share one id and one point, the centre of the widget, and so make a whole tap within
// one call.
void Autopilot::touch(SceneObject& widget) {
  const Rect r = layoutOf(widget).screenRect();
  const glm::vec2 at = (r.min + r.max) * 0.5f;
  Input::touchDown(kTouchId, at);
  Input::touchUp(kTouchId, at);
}

// True ends the step, also when no such button exists; false makes runStep() try again next frame,
// up to the step limit.
bool Autopilot::tap(const AutopilotStep& s) {
  SceneObject* w = engine_.find(s.target);
  if (!w) {
    log::error("autopilot: no button '{}' to tap at {}", s.target, s.gameObject().path());
    return true;
  }
  // A finger taps what it can see: a button still hidden or greyed out is waited for.
  auto* sel = w->getComponent<Selectable>();
  if (!w->activeInHierarchy() || (sel && !sel->interactable)) return false;
  touch(*w);
  return true;
}

// A kinematic body is not moved by forces, so the pedals would do nothing. A vehicle without a
// Rigidbody counts as free.
bool Autopilot::held() const {
  const auto* body = vehicle()->getComponent<Rigidbody>();
  return body && body->isKinematic;
}

void Autopilot::runStep(Controls& c) {
  AutopilotStep* s = route_[step_].get();
  // Stays true when the step's object is gone, so the route passes over it.
  bool done = true;
  if (s) {
    const glm::vec3 at = s->transform().position();
    const std::string& a = s->action;
    const bool moves = a == "drive" || a == "zone" || a == "reverse" || a == "align" || a == "creep";
    if (moves && held()) {
      // The vehicle is held where it stands (a pad that freezes it, say): there is no driving on.
      log::info("autopilot: {} is held where it stands; step {} ends", vehicle()->name(), step_ + 1);
      c.handbrake = 1;
    } else if (stopping_) {
      done = standStill(c);
    } else {
      bool reached = true;
      if (a == "drive") {
        reached = drive(c, at, s->speed > 0 ? s->speed : 6.0f, s->tolerance, false, s->stop);
      } else if (a == "zone") {
        // Looked up every frame, so the drive turns to the new zone if the arrow changes midway.
        // No zone counts as reached.
        SceneObject* z = arrowZone();
        reached =
            !z || drive(c, z->transform().position(), s->speed > 0 ? s->speed : 6.0f, s->tolerance, false, s->stop);
      } else if (a == "reverse") {
        reached = drive(c, at, s->speed > 0 ? s->speed : 2.0f, s->tolerance, true, s->stop);
      } else if (a == "align") {
        reached = followLine(c, *s, s->speed > 0 ? s->speed : 3.0f);
      } else if (a == "creep") {
        reached = followLine(c, *s, s->speed > 0 ? s->speed : 1.0f);
      } else if (a == "forks" || a == "lower") {
        // Here `speed` is the largest lift input, at most 1, and not a speed in m/s. Up or down
        // follows from the height alone, so both actions share the code.
        reached = forks(c, s->height, s->speed > 0 ? std::min(s->speed, 1.0f) : 1.0f);
      } else if (a == "hold") {
        c.handbrake = 1;
        // Remembered so that letGoOfOthers() can release it at the end; apply() knows only the
        // five controls of its own.
        others_[s->control] = s->value;
        Input::setControl(s->control, s->value);
      } else if (a == "tap") {
        c.handbrake = 1;
        reached = tap(*s);
      } else if (a == "end") {
        // Returning here leaves step_ on the `end` step.
        finish(Outcome::Ended);
        return;
      } else if (a == "wait") {
        c.handbrake = 1;
        // Both conditions must hold: with 2 seconds and "zone", a change at 0.5 s ends the wait at
        // 2 s, and one at 5 s ends it at 5 s.
        reached = engine_.time() - stepStart_ >= s->seconds;
        if (reached && s->until == "vehicle") reached = seen_.vehicle > atMove_.vehicle;
        if (reached && s->until == "zone") reached = seen_.zone > atMove_.zone;
        if (reached && s->until == "text") reached = seen_.text > atMove_.text;
      } else {
        log::error("autopilot: unknown action '{}' at {}", a, s->gameObject().path());
      }
      done = reached && !(s->stop && !standing(a));
      // From here on the frames only brake. The target is not tested again, so rolling out of
      // tolerance does not restart the drive.
      if (reached && !done) {
        stopping_ = true;
        done = standStill(c);
      }
    }
    if (!done && engine_.time() - stepStart_ > kStepLimit) {
      log::error("autopilot: step {} ({}) took too long; going on", step_ + 1, s->gameObject().path());
      done = true;
    }
  }
  if (done) {
    ++step_;
    nextStep();
    if (step_ < route_.size() && route_[step_])
      log::info("autopilot: step {} {} at {:.1f} s", step_ + 1, route_[step_]->gameObject().name(), engine_.time());
  }
}

bool Autopilot::standStill(Controls& c) {
  // speed() is divided by 3.6 to get m/s. Rolling forward at 2 m/s gives brake 0.5, and from 2.4
  // m/s up it stays at 0.6; rolling backwards is met with gas. Without a VehicleController the
  // vehicle counts as at rest.
  auto* vc = vehicle()->getComponent<VehicleController>();
  const float v = vc ? vc->speed() / 3.6f : 0.0f;
  // Eased to a stop on the pedals, so that a load on the forks stays put; the handbrake holds
  // it once slow.
  if (v > 0.4f)
    c.brake = std::clamp(v * 0.25f, 0.1f, 0.6f);
  else if (v < -0.4f)
    c.gas = std::clamp(-v * 0.25f, 0.1f, 0.6f);
  else
    c.handbrake = 1;
  return std::fabs(v) < 0.15f;
}

bool Autopilot::drive(Controls& c, glm::vec3 target, float speed, float tolerance, bool reverse, bool stop) {
  SceneObject& v = *vehicle();
  auto* vc = v.getComponent<VehicleController>();
  // The target as seen from the vehicle: z is ahead, and a positive x steers positive.
  const glm::vec3 local = glm::inverse(v.transform().rotation()) * (target - v.transform().position());
  const float d = glm::length(glm::vec2(local.x, local.z));
  if (d <= tolerance) return true;
  // Close by and already abeam or past it: going on would only circle round it.
  const float ahead0 = reverse ? -local.z : local.z;
  // With tolerance 1.5, a target 3 m away and behind counts as reached, while one 5 m behind is
  // still driven to.
  if (ahead0 < 0.0f && d < tolerance + 2.5f) return true;
  const float angle = reverse ? std::atan2(local.x, -local.z) : std::atan2(local.x, local.z);
  const float maxSteer = glm::radians(vc ? vc->maxSteerAngle : 35.0f);
  // With a 35 degree limit, a target 20 degrees off gives 20 / 35 * 1.3 = 0.74; full lock comes at
  // about 27 degrees.
  c.steer = std::clamp(angle / maxSteer * 1.3f, -1.0f, 1.0f);
  float want = speed;
  // The speed from which 1 m/s² of braking stops in the distance left: 8 m gives 4 m/s. The floor
  // of 0.6 keeps it from stalling short of the goal.
  if (stop) want = std::min(want, std::max(0.6f, std::sqrt(2.0f * 1.0f * std::max(d - tolerance, 0.0f))));
  if (std::fabs(angle) > glm::radians(50.0f)) want = std::min(want, 2.5f);
  const float now = vc ? vc->speed() / 3.6f : 0.0f;
  const float ahead = reverse ? -now : now;  // speed in the wanted direction
  const float err = want - ahead;
  // Wanting 6 m/s, 5 gives push 0.7 and 8 gives hold 0.8. Up to 0.6 m/s too fast it coasts, so it
  // does not hop between the pedals.
  float push = 0, hold = 0;
  // Backing up pulls the forks out from under a load: gently.
  if (err > 0)
    push = std::clamp(err * 0.5f + 0.2f, 0.0f, reverse ? 0.45f : 1.0f);
  else if (err < -0.6f && ahead > 0.3f)
    hold = std::clamp(-err * 0.4f, 0.0f, 1.0f);
  // In reverse the pedals swap: the brake drives backwards and the gas slows that down.
  c.gas = reverse ? hold : push;
  c.brake = reverse ? push : hold;
  return false;
}

// Steers at a point on the line a little ahead of the vehicle, which draws it in from the side.
// Only the distance along the line ends the step; a sideways offset does not hold it up.
bool Autopilot::followLine(Controls& c, const AutopilotStep& s, float speed) {
  SceneObject& v = *vehicle();
  const glm::vec2 wp = flat(s.transform().position());
  glm::vec2 f = flat(s.transform().forward());
  f = glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec2(0, 1);
  const glm::vec2 pos = flat(v.transform().position());
  const float along = glm::dot(pos - wp, f);  // negative before the waypoint
  if (along >= -0.05f) return true;
  // At 6 m before the waypoint it looks 3 m ahead; at 1 m the minimum of 1.5 puts the aim 0.5 m
  // past it, so there is still a direction to steer in.
  const float lookahead = std::clamp(-along * 0.5f, 1.5f, 5.0f);
  const glm::vec2 aim = wp + f * (along + lookahead);
  const glm::vec3 target{aim.x, v.transform().position().y, aim.y};
  // The distance left also caps the speed: 2 m before the waypoint allows at most 2 m/s.
  drive(c, target, std::min(speed, std::max(0.6f, -along)), 0.0f, false, false);
  return false;
}

bool Autopilot::forks(Controls& c, float height, float most) {
  c.handbrake = 1;
  Component* carriage = findInChildren(*vehicle(), "ForkLifterController");
  if (!carriage) {
    log::info("autopilot: {} has no fork carriage; the lift step is passed over", vehicle()->path());
    return true;
  }
  const float y = carriage->transform().localPosition().y;
  const float diff = height - y;
  if (std::fabs(diff) < 0.02f) return true;
  // Full input beyond 0.15 from the goal, less within it: 0.06 away gives 0.4.
  c.lift = std::clamp(diff / 0.15f, -most, most);
  // 0.03 away would give only 0.2, so it is raised to 0.3. This floor also overrides a smaller
  // `most`.
  if (std::fabs(c.lift) < 0.3f) c.lift = diff > 0 ? 0.3f : -0.3f;
  return false;
}

void Autopilot::letGoOfOthers() {
  // Controls held at 0 have nothing to release.
  for (auto& [name, value] : others_)
    if (value != 0.0f) Input::setControl(name, 0.0f);
  others_.clear();
}

void Autopilot::apply(const Controls& want) {
  // A foot presses and lets go of a pedal over a few frames, not at once.
  Controls c = want;
  // Measured from the last value sent: holding 0.3 and wanting 1 gives 0.35, and a full press from
  // zero takes about 20 frames. Steering and lift are not eased.
  c.gas = std::clamp(c.gas, held_.gas - 0.05f, held_.gas + 0.05f);
  c.brake = std::clamp(c.brake, held_.brake - 0.05f, held_.brake + 0.05f);
  const Controls q{quantize(c.gas, 0.05f), quantize(c.brake, 0.05f), quantize(c.steer, 0.05f),
                   c.handbrake > 0.5f ? 1.0f : 0.0f, quantize(c.lift, 0.1f)};
  auto set = [](const char* name, float was, float now) {
    if (now != was) Input::setControl(name, now);
  };
  set("gas", held_.gas, q.gas);
  set("brake", held_.brake, q.brake);
  set("steer", held_.steer, q.steer);
  set("handbrake", held_.handbrake, q.handbrake);
  set("lift", held_.lift, q.lift);
  // Keeps the rounded values, since the next frame must ease from and compare with what was really
  // sent.
  held_ = q;
}

}  // namespace ys
