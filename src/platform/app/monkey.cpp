/*
 * Plays the game with random input. Each step first continues or ends what earlier steps began
 * (the Back key, a held widget, a held control) and then, once nextAt_ is reached, draws one new
 * action. Widget, key and control are tracked apart, so a control can stay held while widgets are
 * tapped. step has to see frame 1, where it installs the quit handler, and report has to run while
 * the Monkey still exists, because that handler captures it.
 */
#include "platform/app/monkey.h"

#include <unistd.h>

#include <fstream>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace ys {

namespace {
const char* const kControls[] = {"gas", "brake", "steer", "handbrake", "boost", "lift", "Horizontal", "Vertical"};
}

// The second field of statm counts resident pages: 25600 pages of 4096 bytes give 100 MB.
double residentMegabytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(in >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

Monkey::Monkey(uint64_t seed, double seconds) : rng_(seed ^ 0x6d6f6e6b6579ull), seconds_(seconds) {}

void Monkey::release(bool over) {
  if (Selectable* s = held_.get()) {
    PointerInfo p{kScriptedPointer, {}};
    s->pointerUp(p, over);
  }
  held_ = nullptr;
}

void Monkey::step(Engine& engine) {
  const double now = engine.unscaledTime();
  scenes_.insert(engine.activeSceneName());
  if (engine.frameCount() == 1)
    Application::setQuitHandler([this, &engine] {
      ++quits_;
      log::info("monkey: the game asked to quit; back to the first scene");
      engine.loadScene(0);
    });
  // Zero means not measured yet. A 60 s run samples at 15 s, a run of 80 s or more at 20 s.
  if (warmRssMb_ == 0 && now >= std::min(20.0, seconds_ * 0.25)) warmRssMb_ = residentMegabytes();
  if (backDown_) {
    Input::releaseKey("Back");
    backDown_ = false;
  }
  if (held_) {
    // A set handle can resolve to null; the hold is then dropped without a pointerUp.
    if (!held_.get()) {
      held_ = nullptr;
    } else if (holdFrames_-- > 0) {
      const UiLayout layout = layoutOf(held_->gameObject());
      const Rect r = layout.screenRect();
      PointerInfo p{kScriptedPointer, (r.min + r.max) * 0.5f + glm::vec2(uniform(-60, 60), uniform(-60, 60))};
      held_->pointerDrag(p);
    } else {
      release(uniform(0, 1) < 0.9);
    }
  }
  if (!control_.empty() && now >= controlUntil_) {
    Input::setControl(control_, 0.0f);
    control_.clear();
  }
  if (now < nextAt_) return;
  nextAt_ = now + uniform(0.15, 0.8);
  const double pick = uniform(0, 1);
  // With a widget held, draws below 0.65 fall through to Back.
  if (pick < 0.65 && !held_) {
    // What a finger can reach: interactable widgets on top at their middle.
    std::vector<Selectable*> reachable;
    UiSystem* ui = engine.findSystem<UiSystem>();
    for (Selectable* s : engine.findObjectsOfType<Selectable>()) {
      if (!s->isInteractable()) continue;
      const UiLayout layout = layoutOf(s->gameObject());
      if (!layout.canvas) continue;
      const Rect r = layout.screenRect();
      // Skips widgets covered by another one at their middle, since a touch there would land on
      // the other.
      if (ui && ui->widgetAt((r.min + r.max) * 0.5f) != s) continue;
      reachable.push_back(s);
    }
    if (reachable.empty()) return;
    // The 1e-9 keeps the draw under the size, so three widgets give index 0, 1 or 2.
    Selectable* s = reachable[static_cast<size_t>(uniform(0, static_cast<double>(reachable.size()) - 1e-9))];
    const Rect r = layoutOf(s->gameObject()).screenRect();
    PointerInfo p{kScriptedPointer, (r.min + r.max) * 0.5f};
    s->pointerDown(p);
    held_ = s;
    if (uniform(0, 1) < 0.7) {
      // Zero frames means the next step releases it without a drag.
      holdFrames_ = 0;
      ++taps_;
    } else {
      holdFrames_ = static_cast<int>(uniform(10, 120));
      ++holds_;
    }
  } else if (pick < 0.8) {
    Input::pressKey("Back");
    backDown_ = true;
    ++backs_;
  } else if (control_.empty()) {
    control_ = kControls[static_cast<size_t>(uniform(0, std::size(kControls) - 1e-9))];
    const bool twoWay = control_ == "steer" || control_ == "Horizontal" || control_ == "Vertical";
    Input::setControl(control_, static_cast<float>(twoWay ? uniform(-1, 1) : uniform(0, 1)));
    controlUntil_ = now + uniform(0.3, 3.0);
    ++controls_;
  }
}

void Monkey::report(Engine& engine) {
  release(false);
  if (!control_.empty()) Input::setControl(control_, 0.0f);
  // The handler holds this and engine by reference, so it is removed before either can go.
  Application::setQuitHandler({});
  std::string scenes;
  for (auto& s : scenes_) scenes += (scenes.empty() ? "" : ", ") + s;
  log::info(
      "monkey: {} taps, {} holds, {} Back presses, {} control holds and {} quits in {:.0f} s; scenes reached: {}; "
      "memory {:.1f} MB after warm-up, {:.1f} MB at the end",
      taps_, holds_, backs_, controls_, quits_, engine.unscaledTime(), scenes, warmRssMb_, residentMegabytes());
}

}  // namespace ys
